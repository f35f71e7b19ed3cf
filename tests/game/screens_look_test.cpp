#include "game/game_popup.h"
#include "game/main_menu_page.h"
#include "screens_test_frame.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// The screens in the game pane of the window: 1560 x 1080, where the 1920 x 1050 view is scaled
// by 0.8125 and centred vertically, leaving bands above and below it.
class ScreensLook : public ::testing::Test {
protected:
    static constexpr double scale = 1560.0 / 1920.0;
    static constexpr double viewTop = (1080.0 - 1050.0 * scale) / 2.0;
    static inline const QColor band { 12, 34, 56 };

    void SetUp() override { game.canvas = QSizeF(1560, 1080); }

    // Draws the pane and, when TUNNIX_SCREENSHOT_DIR names a folder, keeps it there for a look.
    QImage shoot(const QString& name)
    {
        QImage image(game.canvas.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(band);
        {
            QPainter painter(&image);
            game.frame.render(painter, game.canvas);
        }
        const QString folder = qEnvironmentVariable("TUNNIX_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            image.save(QDir(folder).filePath(QStringLiteral("screens-%1.png").arg(name)));
        return image;
    }

    static QPointF paneOfViewport(double x, double y) { return { x * scale, viewTop + y * scale }; }

    // Whether the view is drawn and the bands around it are left alone.
    static void expectDrawnInsideTheViewOnly(const QImage& image)
    {
        EXPECT_EQ(image.pixelColor(780, 50), band);
        EXPECT_EQ(image.pixelColor(780, 1040), band);
        int drawn = 0;
        for (int x = 0; x < 1560; x += 40) {
            for (int y = int(viewTop) + 2; y < 1080 - int(viewTop) - 2; y += 40)
                drawn += image.pixelColor(x, y) != band;
        }
        EXPECT_GT(drawn, 300);
    }

    ScreensFrame game;
    TopicCounter mainMenu { QStringLiteral("MainMenu") };
};

TEST_F(ScreensLook, TitleMenuAndPopupFillTheScaledView)
{
    game.frame.step(1.05);
    expectDrawnInsideTheViewOnly(shoot(QStringLiteral("title")));

    game.frame.step(1.05);
    game.frame.step(0.0);
    ASSERT_EQ(game.screens<MainMenuPage>().size(), 1u);
    expectDrawnInsideTheViewOnly(shoot(QStringLiteral("main-menu")));

    EventBus::instance().publish(QStringLiteral("AddViewport"), handOver(std::make_unique<GamePopup>(QStringLiteral("game_over.png"))));
    game.frame.step(0.0);
    expectDrawnInsideTheViewOnly(shoot(QStringLiteral("popup")));

    // The popup's button, pressed where it shows in the scaled pane.
    mainMenu.calls = 0;
    const QPointF button = paneOfViewport(960, 840);
    game.frame.tapDown(button);
    shoot(QStringLiteral("popup-pressed"));
    game.frame.tapUp(button);
    EXPECT_EQ(mainMenu.calls, 1);
}

}
