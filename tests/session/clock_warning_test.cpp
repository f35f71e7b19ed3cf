#include "game/clock_alarm.h"
#include "game/game_feedback.h"
#include "game/game_page.h"
#include "game/gui_time_component.h"
#include "support/gameplay_support.h"
#include "support/player_pictures.h"
#include "support/qt_message_capture.h"
#include "support/session_driver.h"

#include "engine/sprite_component.h"

#include <QColor>
#include <cmath>
#include <gtest/gtest.h>

namespace {

struct DigitPixels {
    int red = 0;
    int white = 0;
};

// The clock's last ten seconds as the player's game draws them: the pictures decoded at the
// size they are drawn at, with no original kept, and every Qt warning counted as a failure.
class ClockWarningTest : public ::testing::Test, protected SessionDriver {
protected:
    // The faces of the digits on screen, counted in the widest clock text's place ("60.0", 240 x
    // 70 from (400, 50) of the view): red faces in the warning, white ones outside it. The glow
    // behind them is never that saturated, and the tests look when it is all but out.
    DigitPixels digitPixels()
    {
        const QImage frame = render();
        const QRect area = QRectF(canvasOfViewport({ 400.0, 50.0 }), canvasOfViewport({ 640.0, 120.0 })).toRect();
        DigitPixels counted;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor pixel = QColor::fromRgb(frame.pixel(x, y));
                if (isAlarmRed(pixel))
                    ++counted.red;
                if (pixel.red() > 225 && pixel.green() > 225 && pixel.blue() > 225)
                    ++counted.white;
            }
        }
        return counted;
    }

    static bool isAlarmRed(const QColor& pixel)
    {
        return pixel.red() > 220 && pixel.green() < 110 && pixel.blue() < 110;
    }
    static int redPixels(const QImage& picture)
    {
        int count = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                count += isAlarmRed(picture.pixelColor(x, y)) && picture.pixelColor(x, y).alpha() == 255 ? 1 : 0;
        }
        return count;
    }

    // Frames of 1/20 s until that much time is left, give or take a frame.
    void playUntilLeft(GamePage& game, double seconds)
    {
        for (int frames = 0; frames < 2000 && game.leftTime > seconds && !game.isGameOver; ++frames)
            step(0.05);
        // The row of digits rebuilt in that frame joins the display at the next lifecycle step.
        step(0.0);
    }

    PlayerPictures pictures { canvas };
    QtMessageCapture messages;
};

TEST_F(ClockWarningTest, TheDigitsShowInRedAfterATimeBoxAndAgainUntilTheTimeOut)
{
    ASSERT_TRUE(reachMainMenu());
    // A time box right under the mole's landing place (grid x 0, the fourth column).
    GamePage* game = startGame(rowsLayout({ "222t22", "333333" }));
    ASSERT_NE(game, nullptr);
    const ClockAlarm* alarm = game->feedback().clockAlarm();
    ASSERT_NE(alarm, nullptr);
    const DigitPixels white = digitPixels();
    EXPECT_GT(white.white, 400) << "the white digits of 60.0 are missing";

    // Just past a whole second, when the glow has all but faded.
    playUntilLeft(*game, 9.05);
    ASSERT_TRUE(alarm->isWarning());
    EXPECT_EQ(shownNumber(*game->timeDisplay), QStringLiteral("9.0"));
    const DigitPixels firstWarning = digitPixels();
    EXPECT_GT(firstWarning.red, 300) << "no red digits in the last ten seconds";
    EXPECT_LT(firstWarning.white, 50);

    press(LogicalKey::arrowDown);
    step(0.05);
    step(0.0);
    ASSERT_FALSE(alarm->isWarning()) << "the time box gave no time";
    playUntilLeft(*game, 18.05);
    const DigitPixels outOfWarning = digitPixels();
    EXPECT_GT(outOfWarning.white, 300) << "no white digits after the time box";
    EXPECT_LT(outOfWarning.red, 50);

    playUntilLeft(*game, 3.05);
    ASSERT_TRUE(alarm->isWarning());
    const DigitPixels secondWarning = digitPixels();
    EXPECT_GT(secondWarning.red, 150) << "no red digits when the clock turned red again";

    playUntilLeft(*game, 0.0);
    step(0.05);
    ASSERT_TRUE(game->isGameOver);
    EXPECT_TRUE(game->popup);
    // The popup covers the clock now, so its pictures are looked at one by one, at the size the
    // game draws them.
    const auto characters = findAll<SpriteComponent>(*game->timeDisplay);
    ASSERT_FALSE(characters.empty()) << "the clock is empty after the time-out";
    for (SpriteComponent* character : characters) {
        ASSERT_TRUE(character->sprite() && !character->sprite()->isNull()) << "a character without a picture";
        const QSize drawn(int(std::lround(character->size().x * pictures.drawScale())),
            int(std::lround(character->size().y * pictures.drawScale())));
        EXPECT_GT(redPixels(character->sprite()->pixmapAt(drawn).toImage()), 20)
            << character->sprite()->name().toStdString() << " is not red after the time-out";
    }

    EXPECT_TRUE(messages.warnings().isEmpty()) << messages.report().toStdString();
}

}
