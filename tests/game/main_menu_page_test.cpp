/*
 * Checks what the main menu shows and that its start button leads to exactly one game. Every test
 * begins with the title skipped and one menu on screen. A completed press publishes on the
 * GamePage topic at once, which the counter sees, while the menu is exchanged for the game in the
 * next frame step. The tests therefore check the count first, then step by zero seconds and look
 * at the screens.
 */
#include "components/game_rect_button.h"
#include "engine/images.h"
#include "engine/sprite_component.h"
#include "engine/text_component.h"
#include "game/game_page.h"
#include "game/main_menu_page.h"
#include "support/screens_test_frame.h"

#include <gtest/gtest.h>

namespace {

class MainMenuPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game.skipTitle();
        ASSERT_EQ(game.screens<MainMenuPage>().size(), 1u);
        menu = game.screens<MainMenuPage>().front();
    }

    ScreensFrame game;
    TopicCounter gamePage { QStringLiteral("GamePage") };
    // Owned by the world: once a press has started a game, the next frame step removes the menu
    // and this pointer must not be used.
    MainMenuPage* menu = nullptr;
};

TEST_F(MainMenuPageTest, ShowsBackgroundButtonAndTitle)
{
    // The children are read by index, so their order is part of what is checked.
    const auto& children = menu->children();
    ASSERT_EQ(children.size(), 3u);
    const auto* background = dynamic_cast<const SpriteComponent*>(children[0].get());
    const auto* button = dynamic_cast<const GameRectButton*>(children[1].get());
    const auto* title = dynamic_cast<const TextComponent*>(children[2].get());
    ASSERT_TRUE(background && button && title);
    EXPECT_EQ(background->sprite()->name(), "main_page_background.png");
    EXPECT_EQ(background->topLeft(), (Vector2 { -960, -540 }));
    EXPECT_EQ(background->size(), (Vector2 { 1920, 1080 }));
    // With the button's size of 540 x 150 this corner puts its centre at (0, 300), the point that
    // the press tests aim at.
    EXPECT_EQ(button->topLeft(), (Vector2 { -270, 225 }));
    EXPECT_EQ(button->label->text(), "시작하기");
    EXPECT_EQ(button->label->style().color, QColor(255, 255, 255));
    EXPECT_EQ(button->label->style().fontSize, 60.0);
    EXPECT_EQ(title->text(), "터닉스 게임");
    EXPECT_EQ(title->style().color, QColor(255, 171, 64));
    EXPECT_EQ(title->style().fontSize, 160.0);
    // The centre is worked out from the measured size, so the check holds whatever width the font
    // gives the text.
    EXPECT_EQ(title->topLeft() + title->size() / 2.0f, (Vector2 { 0, -300 }));
}

struct PressCase {
    const char* name;
    QPointF down;
    QPointF up;
    // Games expected after the press, 0 or 1; the test also takes 1 - games as the number of menus
    // left.
    int games;
};

// Takes SetUp() and the members from the plain fixture and adds only the parameter, so each case
// starts from a fresh menu.
class MainMenuPagePressTest : public MainMenuPageTest, public ::testing::WithParamInterface<PressCase> { };

// The button covers x -270..270 and y 225..375 of the world.
TEST_P(MainMenuPagePressTest, StartsAGameOnlyForAPressReleasedOverTheButton)
{
    game.press(GetParam().down, GetParam().up);
    EXPECT_EQ(gamePage.calls, GetParam().games);
    game.frame.step(0.0);
    EXPECT_EQ(game.screens<GamePage>().size(), size_t(GetParam().games));
    EXPECT_EQ(game.screens<MainMenuPage>().size(), size_t(1 - GetParam().games));
    // While a game is played the cache does not hold the menu's background.
    EXPECT_EQ(Images::instance().holds(QStringLiteral("main_page_background.png")), GetParam().games == 0);
}

// The conversion is static and knows no camera, so it fits only while the camera is at the origin,
// as it is on the menu.
const QPointF centre = ScreensFrame::canvasOfWorld(0, 300);

// The corner cases press 1 unit inside the edges, and the outside cases miss by 5. Both halves of
// a press are varied in turn, since a press counts only if it starts and ends on the button.
INSTANTIATE_TEST_SUITE_P(Presses, MainMenuPagePressTest,
    ::testing::Values(PressCase { "centre", centre, centre, 1 },
        PressCase { "nearTopLeftCorner", ScreensFrame::canvasOfWorld(-269, 226), centre, 1 },
        PressCase { "nearBottomRightCorner", ScreensFrame::canvasOfWorld(269, 374), centre, 1 },
        PressCase { "releasedOutside", centre, ScreensFrame::canvasOfWorld(0, 380), 0 },
        PressCase { "releasedLeftOfIt", centre, ScreensFrame::canvasOfWorld(-275, 300), 0 },
        PressCase { "startedOutside", ScreensFrame::canvasOfWorld(0, 220), centre, 0 },
        PressCase { "startedRightOfIt", ScreensFrame::canvasOfWorld(275, 300), centre, 0 }),
    [](const ::testing::TestParamInfo<PressCase>& info) { return info.param.name; });

// A second release can reach the start button before the next frame removes the menu (the
// engine sends one per press, but a second pointer has presses of its own): one game, not two.
TEST_F(MainMenuPageTest, SecondReleaseBeforeTheNextFrameStartsNothing)
{
    // Calling the button directly skips the search for what lies under the pointer, so the second
    // release reaches it even though the menu is already leaving. The pointers stay valid because
    // removal waits for the step below.
    const auto buttons = ScreensFrame::childrenOf<GameRectButton>(*menu);
    ASSERT_EQ(buttons.size(), 1u);
    for (int release = 0; release < 2; ++release) {
        buttons[0]->onTapDown();
        buttons[0]->onTapUp();
    }
    EXPECT_EQ(gamePage.calls, 1);
    game.frame.step(0.0);
    EXPECT_EQ(game.screens<GamePage>().size(), 1u);
    EXPECT_TRUE(game.screens<MainMenuPage>().empty());
}

// A player's second press lands where the button was and finds nothing to press.
TEST_F(MainMenuPageTest, SecondPressBeforeTheNextFrameFindsNoButton)
{
    // Unlike the test above, these presses go through the frame, which looks for a target at the
    // point each time; no step comes between them, so the menu has not yet been taken out.
    game.press(centre, centre);
    game.press(centre, centre);
    EXPECT_EQ(gamePage.calls, 1);
    game.frame.step(0.0);
    EXPECT_EQ(game.screens<GamePage>().size(), 1u);
}

}
