/*
 * Follows the title screen from its invisible start to its replacement by the main menu. The
 * fixture takes the title, its picture and its text from a freshly built frame, and runTo moves
 * the game to given moments after loading. The tests compare opacities at those moments and count
 * the MainMenu messages, which must come to exactly one.
 */
#include "components/paint_text_component.h"
#include "engine/sprite_component.h"
#include "game/main_menu_page.h"
#include "game/title_page.h"
#include "support/screens_test_frame.h"

#include <gtest/gtest.h>

namespace {

class TitlePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto titles = game.screens<TitlePage>();
        ASSERT_EQ(titles.size(), 1u);
        title = titles.front();
        const auto pictures = ScreensFrame::childrenOf<SpriteComponent>(*title);
        const auto texts = ScreensFrame::childrenOf<PaintTextComponent>(*title);
        ASSERT_EQ(pictures.size(), 1u);
        ASSERT_EQ(texts.size(), 1u);
        picture = pictures.front();
        text = texts.front();
    }

    // Steps the frame on to that many seconds after loading.
    void runTo(double seconds)
    {
        // Steps by the difference to the last moment, so the moments of a test must be given in
        // rising order.
        game.frame.step(seconds - now);
        now = seconds;
    }

    ScreensFrame game;
    TopicCounter mainMenu { QStringLiteral("MainMenu") };
    // Owned by the frame's tree; not to be read once the title has left it.
    TitlePage* title = nullptr;
    SpriteComponent* picture = nullptr;
    PaintTextComponent* text = nullptr;
    double now = 0.0;
};

TEST_F(TitlePageTest, StartsAloneAndInvisible)
{
    EXPECT_EQ(game.frame.world()->children().size(), 1u);
    EXPECT_EQ(picture->opacity(), 0.0);
    EXPECT_EQ(text->opacity(), 0.0);
    EXPECT_EQ(picture->size(), (Vector2 { 1920, 1080 }));
    // Half the size up and to the left, which centres the picture on the world's origin.
    EXPECT_EQ(picture->topLeft(), (Vector2 { -960, -540 }));
    EXPECT_EQ(text->position(), (Vector2 { 0, -100 }));
    EXPECT_EQ(text->anchor(), Anchor::center);
}

TEST_F(TitlePageTest, FadesInHoldsAndFadesOutInStep)
{
    // One second of fading in, 0.1 s held, one second of fading out: at 1.6 s half of the fade-out
    // is over, at 2.0 s nine tenths. The step from 0.5 to 1.05 crosses a phase's end, so its
    // surplus must count towards the next phase.
    const struct {
        double seconds;
        double opacity;
    } table[] = { { 0.5, 0.5 }, { 1.0, 1.0 }, { 1.05, 1.0 }, { 1.1, 1.0 }, { 1.6, 0.5 }, { 2.0, 0.1 } };
    for (const auto& row : table) {
        SCOPED_TRACE(row.seconds);
        runTo(row.seconds);
        EXPECT_NEAR(picture->opacity(), row.opacity, 1e-9);
        EXPECT_NEAR(text->opacity(), row.opacity, 1e-9);
        EXPECT_EQ(mainMenu.calls, 0);
    }
}

TEST_F(TitlePageTest, AnnouncesTheMainMenuOnceAtTheEndAndLeaves)
{
    runTo(0.5);
    runTo(1.05);
    runTo(1.6);
    runTo(2.09);
    EXPECT_EQ(mainMenu.calls, 0);
    runTo(2.1);
    EXPECT_EQ(mainMenu.calls, 1);
    // The message is sent during the step above; the change of screens is complete after one more.
    game.frame.step(0.0);
    EXPECT_TRUE(game.screens<TitlePage>().empty());
    EXPECT_EQ(game.screens<MainMenuPage>().size(), 1u);
    EXPECT_EQ(game.frame.world()->children().size(), 1u);
    EXPECT_EQ(game.frame.camera()->position(), (Vector2 { 0, 0 }));
    // Nothing more comes of the title, however long the game runs.
    runTo(10.0);
    EXPECT_EQ(mainMenu.calls, 1);
}

// One long frame covers the whole title: it still ends once.
TEST_F(TitlePageTest, OneLongFrameEndsItOnce)
{
    runTo(30.0);
    EXPECT_EQ(mainMenu.calls, 1);
    game.frame.step(0.0);
    EXPECT_TRUE(game.screens<TitlePage>().empty());
}

}
