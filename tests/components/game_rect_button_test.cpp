/*
 * Presses the start button of a running game and checks its grey cover, its action and its layout.
 * The fixture finds the button on the menu page and replaces its action with a wrapper that
 * records the cover's alpha before calling the real one. Tests then send taps at canvas points
 * worked out from world positions and read either the recorded values or rendered pixels.
 */
#include "components/game_rect_button.h"
#include "components/rounded_rectangle_component.h"
#include "functions/game_function.h"
#include "game/main_menu_page.h"
#include "support/screens_test_frame.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The main menu's start button in a real game, its action wrapped to watch what the button
// looks like when the action runs.
class GameRectButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game.skipTitle();
        const auto menus = game.screens<MainMenuPage>();
        // A failed ASSERT here ends SetUp and keeps the test body from running, so the tests can
        // use button without a null check.
        ASSERT_EQ(menus.size(), 1u);
        const auto buttons = ScreensFrame::childrenOf<GameRectButton>(*menus.front());
        ASSERT_EQ(buttons.size(), 1u);
        button = buttons.front();
        ASSERT_NE(button->highlight, nullptr);
        auto original = button->action;
        // The original action is copied into the wrapper before being replaced; calling
        // button->action from inside would recurse forever.
        button->action = [this, original] {
            ++actions;
            highlightDuringAction = highlightAlpha();
            original();
        };
    }

    // Returns -1 when there is no fill colour, so that a cover never coloured is not mistaken for
    // one set to alpha 0.
    double highlightAlpha() const
    {
        return button->highlight->fillColor ? button->highlight->fillColor->alphaF() : -1.0;
    }

    static QColor pixel(const QImage& image, QPointF at) { return image.pixelColor(at.toPoint()); }

    ScreensFrame game;
    GameRectButton* button = nullptr;
    int actions = 0;
    double highlightDuringAction = -1.0;
    const QPointF centre = ScreensFrame::canvasOfWorld(0, 300);
    // The button spans y 225 to 375 in the world, so 500 is clear of its bottom edge.
    const QPointF outside = ScreensFrame::canvasOfWorld(0, 500);
};

TEST_F(GameRectButtonTest, HighlightShowsWhilePressedAndIsGoneBeforeTheAction)
{
    game.render();
    game.frame.tapDown(centre);
    EXPECT_NEAR(highlightAlpha(), 0.7, 1e-4);
    game.frame.tapUp(centre);
    EXPECT_EQ(actions, 1);
    // The field starts at -1, so an exact 0 also proves that the wrapper ran and that the cover
    // had been cleared by then.
    EXPECT_EQ(highlightDuringAction, 0.0);
}

TEST_F(GameRectButtonTest, ReleaseOutsideClearsTheHighlightWithoutAction)
{
    game.press(centre, outside);
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(highlightAlpha(), 0.0);
}

// Where the look is the behaviour: grey at 70 % lies over the button while it is pressed.
TEST_F(GameRectButtonTest, PressedButtonIsCoveredInGrey)
{
    // Left of the label, inside the rounded corners.
    const QPointF probe = ScreensFrame::canvasOfWorld(-200, 300);
    const QColor up = pixel(game.render(), probe);
    game.frame.tapDown(centre);
    const QColor down = pixel(game.render(), probe);
    const double grey = GameColors::grey.red();
    // Ordinary alpha blending: a channel of 200 under a grey of 158 would give 0.7 * 158 + 0.3 *
    // 200 = 170.6. The margin of 3 leaves room for rounding.
    EXPECT_NEAR(down.red(), 0.7 * grey + 0.3 * up.red(), 3.0);
    EXPECT_NEAR(down.green(), 0.7 * grey + 0.3 * up.green(), 3.0);
    EXPECT_NEAR(down.blue(), 0.7 * grey + 0.3 * up.blue(), 3.0);
    game.frame.tapCancel();
    EXPECT_EQ(pixel(game.render(), probe), up);
}

TEST_F(GameRectButtonTest, LayersCoverTheButtonAndTheLabelIsCentred)
{
    EXPECT_EQ(button->size(), (Vector2 { 540, 150 }));
    // Half of 540 by 150 added to this corner gives (0, 300), the point the tap tests press.
    EXPECT_EQ(button->topLeft(), (Vector2 { -270, 225 }));
    EXPECT_EQ(button->buttonBox->topLeft(), (Vector2 { 0, 0 }));
    EXPECT_EQ(button->buttonBox->size(), button->size());
    EXPECT_EQ(button->highlight->topLeft(), (Vector2 { 0, 0 }));
    EXPECT_EQ(button->highlight->size(), button->size());
    EXPECT_EQ(button->label->position(), (Vector2 { 270, 75 }));
    EXPECT_EQ(button->label->anchor(), Anchor::center);
    EXPECT_EQ(button->imageName, "menu_button.png");
}

// A button that is not loaded yet has no cover to change, but its action still runs.
TEST(GameRectButtonUnloadedTest, TapsBeforeLoadingOnlyRunTheAction)
{
    int actions = 0;
    GameRectButton button(
        { 100, 50 }, [&actions] { ++actions; }, nullptr);
    button.onTapDown();
    button.onTapCancel();
    // Of the three calls only the release runs the action, and the cancel before it does not block
    // it.
    button.onTapUp();
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(button.highlight, nullptr);
    EXPECT_EQ(button.size(), (Vector2 {}));
}

}
