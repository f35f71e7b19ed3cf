#include "components/game_rect_button.h"
#include "components/paint_text_component.h"
#include "engine/camera_component.h"
#include "engine/sprite_component.h"
#include "engine/text_component.h"
#include "engine/world.h"
#include "game/game_popup.h"
#include "game/main_menu_page.h"
#include "game/record_board.h"
#include "game/sound_toggle.h"
#include "game/title_page.h"
#include "support/screens_test_frame.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// A picture as a screen shows it: the image, and where it lies in the world or on the view.
struct Placed {
    QString image;
    Vector2 position;
    Vector2 size;
    Vector2 anchor;
};

// The screens in the game pane of the window: 1560 x 1080, where the 1920 x 1050 view is scaled
// by 0.8125 and centred vertically, leaving bands above and below it. Each screen is compared,
// pixel by pixel, with its pictures drawn alone by the same engine; only the rectangles of its
// texts and buttons are left out of the comparison.
class ScreensLookTest : public ::testing::Test {
protected:
    static constexpr double scale = 1560.0 / 1920.0;
    static constexpr double viewTop = (1080.0 - 1050.0 * scale) / 2.0;
    static inline const QColor band { 12, 34, 56 };

    void SetUp() override { game.canvas = QSizeF(1560, 1080); }

    // Draws the pane and, when TUNNIX_SCREENSHOT_DIR names a folder, keeps it there for a look.
    QImage shoot(const QString& name)
    {
        QImage image = blankPane();
        {
            QPainter painter(&image);
            game.frame.render(painter, game.canvas);
        }
        const QString folder = qEnvironmentVariable("TUNNIX_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            image.save(QDir(folder).filePath(QStringLiteral("screens-%1.png").arg(name)));
        return image;
    }

    QImage blankPane() const
    {
        QImage image(game.canvas.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(band);
        return image;
    }

    // The same pane with nothing but these pictures, in the world and on the heads-up layer.
    QImage pictures(const std::vector<Placed>& world, const std::vector<Placed>& headsUp) const
    {
        Game alone(std::make_unique<CameraComponent>(Vector2 { 1920, 1050 }), std::make_unique<World>());
        auto place = [](Component& layer, const Placed& picture) {
            layer.add(std::make_unique<SpriteComponent>(Images::instance().load(picture.image), picture.position,
                picture.size, picture.anchor));
        };
        for (const Placed& picture : world)
            place(*alone.world(), picture);
        for (const Placed& picture : headsUp)
            place(alone.camera()->viewport(), picture);
        alone.step(0.0);
        QImage image = blankPane();
        QPainter painter(&image);
        alone.render(painter, game.canvas);
        return image;
    }

    static QPointF paneOfViewport(double x, double y) { return { x * scale, viewTop + y * scale }; }
    static QRectF paneOfViewport(QRectF rect) { return { paneOfViewport(rect.left(), rect.top()), rect.size() * scale }; }
    static QRectF paneOfWorld(QRectF rect) { return paneOfViewport(rect.translated(960, 525)); }

    // The rectangle a component covers in its parent, with room for the text's shadow.
    static QRectF coverOf(const PositionComponent& component)
    {
        return QRectF(component.topLeft().toPointF(), component.size().toSizeF()).adjusted(-12, -12, 12, 12);
    }

    // The pixels of the view, outside the rectangles left out, where the two pictures differ.
    static int differences(const QImage& shown, const QImage& expected, const std::vector<QRectF>& leftOut)
    {
        int count = 0;
        for (int y = int(viewTop) + 1; y < 1080 - int(viewTop) - 1; ++y) {
            for (int x = 0; x < 1560; ++x) {
                const QPointF point(x + 0.5, y + 0.5);
                if (std::any_of(leftOut.begin(), leftOut.end(), [&](const QRectF& rect) { return rect.contains(point); }))
                    continue;
                count += shown.pixel(x, y) != expected.pixel(x, y);
            }
        }
        return count;
    }

    // The view is drawn and the bands around it are left alone.
    static void expectDrawnInsideTheViewOnly(const QImage& image)
    {
        EXPECT_EQ(image.pixelColor(780, 50), band);
        EXPECT_EQ(image.pixelColor(780, 1040), band);
        EXPECT_NE(image.pixelColor(780, int(viewTop) + 2), band);
        EXPECT_NE(image.pixelColor(780, 1080 - int(viewTop) - 3), band);
    }

    ScreensFrame game;
    TopicCounter mainMenu { QStringLiteral("MainMenu") };
};

TEST_F(ScreensLookTest, TitleMenuAndPopupShowTheirOwnPictures)
{
    // The title, between its fade-in and its fade-out: picture and text fully shown.
    game.frame.step(1.05);
    const QImage title = shoot(QStringLiteral("title"));
    expectDrawnInsideTheViewOnly(title);
    const auto titles = game.screens<TitlePage>();
    ASSERT_EQ(titles.size(), 1u);
    const auto* text = ScreensFrame::childrenOf<PaintTextComponent>(*titles[0]).front();
    // The title text draws itself offset once more by its own position.
    const QRectF textCover = coverOf(*text).translated(text->position().toPointF());
    EXPECT_EQ(differences(title, pictures({ { "title.png", {}, { 1920, 1080 }, Anchor::center } }, {}),
                  { paneOfWorld(textCover) }),
        0);

    game.frame.step(1.05);
    game.frame.step(0.0);
    ASSERT_EQ(game.screens<MainMenuPage>().size(), 1u);
    const MainMenuPage& menu = *game.screens<MainMenuPage>().front();
    const QImage menuShot = shoot(QStringLiteral("main-menu"));
    expectDrawnInsideTheViewOnly(menuShot);
    std::vector<QRectF> menuCovers { paneOfWorld(coverOf(*ScreensFrame::childrenOf<GameRectButton>(menu).front())),
        paneOfWorld(coverOf(*ScreensFrame::childrenOf<TextComponent>(menu).front())) };
    // The records and the sound switch lie on the backdrop, in its coordinates.
    const SpriteComponent& backdrop = *ScreensFrame::childrenOf<SpriteComponent>(menu).front();
    const QPointF backdropCorner = backdrop.topLeft().toPointF();
    menuCovers.push_back(paneOfWorld(coverOf(*ScreensFrame::childrenOf<RecordBoard>(backdrop).front()).translated(backdropCorner)));
    menuCovers.push_back(paneOfWorld(coverOf(*ScreensFrame::childrenOf<SoundToggle>(backdrop).front()).translated(backdropCorner)));
    const Placed menuBackground { "main_page_background.png", {}, { 1920, 1080 }, Anchor::center };
    EXPECT_EQ(differences(menuShot, pictures({ menuBackground }, {}), menuCovers), 0);

    EventBus::instance().publish(QStringLiteral("AddViewport"), handOver(std::make_unique<GamePopup>(QStringLiteral("game_over.png"))));
    game.frame.step(0.0);
    const QImage popupShot = shoot(QStringLiteral("popup"));
    expectDrawnInsideTheViewOnly(popupShot);
    const auto popups = ScreensFrame::childrenOf<GamePopup>(game.frame.camera()->viewport());
    ASSERT_EQ(popups.size(), 1u);
    std::vector<QRectF> popupCovers = menuCovers;
    popupCovers.push_back(paneOfViewport(coverOf(*ScreensFrame::childrenOf<GameRectButton>(*popups[0]).front())));
    const Placed resultPicture { "game_over.png", { 960, 440 }, { float(960.0 * 1920.0 / 1080.0), 960 }, Anchor::center };
    EXPECT_EQ(differences(popupShot, pictures({ menuBackground }, { resultPicture }), popupCovers), 0);

    // The popup's button, pressed where it shows in the scaled pane.
    mainMenu.calls = 0;
    const QPointF button = paneOfViewport(960, 840);
    game.frame.tapDown(button);
    shoot(QStringLiteral("popup-pressed"));
    game.frame.tapUp(button);
    EXPECT_EQ(mainMenu.calls, 1);
}

}
