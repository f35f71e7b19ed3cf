#include "components/game_rect_button.h"
#include "engine/images.h"
#include "engine/sprite_component.h"
#include "game/game_page.h"
#include "game/game_popup.h"
#include "game/main_menu_page.h"
#include "support/screens_test_frame.h"

#include <gtest/gtest.h>

namespace {

class GamePopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game.skipTitle();
        // The title's own announcement does not count.
        mainMenu.calls = 0;
    }

    // Hands a popup to the heads-up layer the way the game screen and the mole do.
    GamePopup* showPopup(const QString& imageName)
    {
        auto owned = std::make_unique<GamePopup>(imageName);
        GamePopup* popup = owned.get();
        EventBus::instance().publish(QStringLiteral("AddViewport"), handOver(std::move(owned)));
        game.frame.step(0.0);
        return popup;
    }

    std::vector<GamePopup*> popups() const
    {
        return ScreensFrame::childrenOf<GamePopup>(game.frame.camera()->viewport());
    }

    ScreensFrame game;
    TopicCounter mainMenu { QStringLiteral("MainMenu") };
    // The popup's button centre, in canvas points (here the same as viewport points).
    const QPointF buttonCentre { 960, 840 };
};

// Every result picture is shown at the popup's proportions, whatever its own are.
TEST_F(GamePopupTest, LaysOutPictureAndButtonForAnyImage)
{
    for (const QString& name : { QStringLiteral("game_over.png"), QStringLiteral("game_success.png"),
             QStringLiteral("menu_button.png") }) {
        SCOPED_TRACE(name.toStdString());
        GamePopup* popup = showPopup(name);
        EXPECT_EQ(popup->priority(), 10);
        EXPECT_EQ(popup->topLeft(), (Vector2 { 0, 0 }));
        EXPECT_EQ(popup->size(), (Vector2 { 1920, 1080 }));
        ASSERT_EQ(popup->children().size(), 2u);
        const auto* picture = dynamic_cast<const SpriteComponent*>(popup->children()[0].get());
        const auto* button = dynamic_cast<const GameRectButton*>(popup->children()[1].get());
        ASSERT_TRUE(picture && button);
        EXPECT_EQ(picture->sprite()->name(), name);
        EXPECT_EQ(picture->size().x, float(960.0 * 1920.0 / 1080.0));
        EXPECT_NEAR(picture->topLeft().x, 106.67, 0.01);
        EXPECT_NEAR(picture->topLeft().x + picture->size().x, 1813.33, 0.01);
        EXPECT_EQ(picture->topLeft().y, -40.0f);
        EXPECT_EQ(picture->topLeft().y + picture->size().y, 920.0f);
        EXPECT_EQ(button->topLeft(), (Vector2 { 710, 770 }));
        EXPECT_EQ(button->size(), (Vector2 { 500, 140 }));
        EXPECT_EQ(button->label->text(), "다시하기");
        EXPECT_EQ(button->label->style().color, QColor(255, 255, 255));
        EXPECT_EQ(button->label->style().fontSize, 60.0);
    }
}

// Out of a game however deep the camera has gone: a new main menu with the camera at the origin.
TEST_F(GamePopupTest, ButtonLeadsBackToANewMainMenu)
{
    game.press(ScreensFrame::canvasOfWorld(0, 300), ScreensFrame::canvasOfWorld(0, 300));
    game.frame.step(0.0);
    ASSERT_EQ(game.screens<GamePage>().size(), 1u);
    game.frame.camera()->moveTo({ 0, 8000 });
    GamePopup* popup = showPopup(QStringLiteral("game_over.png"));
    ASSERT_EQ(game.frame.camera()->position(), (Vector2 { 0, 8000 }));
    EXPECT_TRUE(Images::instance().holds(QStringLiteral("game_over.png")));

    game.press(buttonCentre, buttonCentre);
    EXPECT_EQ(mainMenu.calls, 1);
    EXPECT_EQ(game.frame.camera()->position(), (Vector2 { 0, 0 }));
    game.frame.step(0.0);
    EXPECT_TRUE(popups().empty());
    EXPECT_TRUE(game.screens<GamePage>().empty());
    EXPECT_EQ(game.screens<MainMenuPage>().size(), 1u);
    // The result picture is not held once its popup has gone (it is decoded again next time).
    EXPECT_FALSE(Images::instance().holds(QStringLiteral("game_over.png")));
    (void)popup;
}

// A time-out popup and a later success popup: each goes only with its own button.
TEST_F(GamePopupTest, LaterPopupLiesOnTopAndEachLeavesAlone)
{
    GamePopup* over = showPopup(QStringLiteral("game_over.png"));
    GamePopup* success = showPopup(QStringLiteral("game_success.png"));
    ASSERT_EQ(popups(), (std::vector<GamePopup*> { over, success }));

    game.press(buttonCentre, buttonCentre);
    game.frame.step(0.0);
    EXPECT_EQ(popups(), (std::vector<GamePopup*> { over }));
    EXPECT_EQ(mainMenu.calls, 1);

    game.press(buttonCentre, buttonCentre);
    game.frame.step(0.0);
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(mainMenu.calls, 2);
}

// A second release on the popup's button before the next frame leads back once, not twice.
TEST_F(GamePopupTest, SecondReleaseBeforeTheNextFrameLeadsBackOnce)
{
    GamePopup* popup = showPopup(QStringLiteral("game_over.png"));
    const auto buttons = ScreensFrame::childrenOf<GameRectButton>(*popup);
    ASSERT_EQ(buttons.size(), 1u);
    for (int release = 0; release < 2; ++release) {
        buttons[0]->onTapDown();
        buttons[0]->onTapUp();
    }
    EXPECT_EQ(mainMenu.calls, 1);
    game.frame.step(0.0);
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(game.screens<MainMenuPage>().size(), 2u) << "the one shown before, and one new";
}

TEST_F(GamePopupTest, PressReleasedOutsideTheButtonKeepsThePopup)
{
    GamePopup* popup = showPopup(QStringLiteral("game_over.png"));
    game.press(buttonCentre, QPointF(960, 700));
    game.frame.step(0.0);
    EXPECT_EQ(popups(), (std::vector<GamePopup*> { popup }));
    EXPECT_EQ(mainMenu.calls, 0);
}

}
