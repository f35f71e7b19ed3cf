/*
 * Runs a whole game screen inside a Game with a camera and checks its clock, background, music,
 * popup and cleanup. Time moves only through the frame lengths a test passes in, while digging,
 * bonuses and success arrive as messages on the shared EventBus. Results are read from the page's
 * own fields and from the camera's viewport, which holds the clock and the popup. A popup appears
 * one step after the game ends, so tests run a further frame before looking for it.
 */
#include "engine/sprite_component.h"
#include "game/block_component.h"
#include "game/game_page.h"
#include "game/game_popup.h"
#include "game/gui_time_component.h"
#include "game/mole_character.h"
#include "platform/asset_paths.h"
#include "support/console_capture.h"
#include "support/gameplay_support.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// A game screen on a hand-made field under the game's camera, with the music recorded.
class GamePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The t stands at index 3 of the first row, directly under the mole, so a single press
        // down digs the time box.
        page = game->world()->add(std::make_unique<GamePage>(
            GameDependencies { layoutDraws(rowsLayout({ "222t22", "333p33" })), &music.owner }));
        // Both steps have zero length, so the screen is built with the clock still at 60.
        game->step(0.0);
        game->step(0.0);
    }

    std::vector<GamePopup*> popups() { return findAll<GamePopup>(game->camera()->viewport()); }
    // Subscribers act during the publish call, so a test can check the result of a press without
    // running a frame.
    static void press(Direction direction) { EventBus::instance().publish(QStringLiteral("CharacterMove"), direction); }
    // One frame, then the lifecycle step that shows what it asked for.
    void frame(double dt)
    {
        game->step(dt);
        game->processLifecycle();
    }

    // Declared before the game so that it is destroyed after it: the page inside the game holds a
    // pointer to this owner.
    MusicRecorder music;
    std::unique_ptr<Game> game = makeCameraGame();
    GamePage* page = nullptr;
};

TEST_F(GamePageTest, OnLoadStartsTheMusicAndBuildsFieldMoleAndClock)
{
    ASSERT_EQ(music.calls.size(), 1u);
    EXPECT_EQ(music.calls[0].action, QStringLiteral("play"));
    EXPECT_EQ(music.calls[0].path, AssetPaths::audio(QStringLiteral("intro.mp3")));
    EXPECT_EQ(music.calls[0].volume, 0.5);
    EXPECT_TRUE(music.calls[0].loop);

    ASSERT_NE(page->background, nullptr);
    EXPECT_EQ(page->background->priority(), 1);
    EXPECT_EQ(page->background->size(), (Vector2 { 1920.0f, 4257.0f }));
    EXPECT_EQ(page->background->anchor(), Anchor::center);
    ASSERT_NE(page->blockManager, nullptr);
    EXPECT_EQ(page->blockManager->priority(), 3);
    EXPECT_EQ(page->blockManager->blocks.size(), 600u);
    ASSERT_NE(page->moleCharacter, nullptr);
    EXPECT_EQ(page->moleCharacter->priority(), 4);
    EXPECT_EQ(page->moleCharacter->blockManager, page->blockManager);
    EXPECT_EQ(page->leftTime, 60.0);

    auto& hud = game->camera()->viewport();
    ASSERT_NE(page->timeDisplay, nullptr);
    EXPECT_EQ(page->timeDisplay->parent(), &hud);
    EXPECT_EQ(page->timeDisplay->position(), (Vector2 { 400.0f, 50.0f }));
    EXPECT_EQ(page->timeDisplay->priority(), 5);
    ASSERT_NE(page->timeIcon, nullptr);
    EXPECT_EQ(page->timeIcon->parent(), &hud);
    EXPECT_EQ(page->timeIcon->position(), (Vector2 { 0.0f, -25.0f }));
    EXPECT_EQ(page->timeIcon->size(), (Vector2 { 400.0f, 200.0f }));
    EXPECT_EQ(page->timeIcon->sprite()->name(), QStringLiteral("time.png"));
    EXPECT_EQ(page->timeIcon->priority(), 5);
}

TEST_F(GamePageTest, TheClockShowsSixtyAfterAShortFrameThenCountsDown)
{
    // The clock rounds to one decimal: 59.96 left shows 60.0, then 59.86 shows 59.9, and 9.86 more
    // leaves 50.0.
    frame(0.04);
    EXPECT_EQ(shownNumber(*page->timeDisplay), QStringLiteral("60.0"));
    frame(0.1);
    EXPECT_EQ(shownNumber(*page->timeDisplay), QStringLiteral("59.9"));
    frame(9.86);
    EXPECT_EQ(shownNumber(*page->timeDisplay), QStringLiteral("50.0"));
}

TEST_F(GamePageTest, TheBackgroundFollowsTheMolesHeightOneFrameBehind)
{
    // Half a second is enough for the mole to drop from -320 to its resting height of -160.
    frame(0.5);
    EXPECT_EQ(page->moleCharacter->position().y, -160.0f);
    // The screen updates before its children, so it sees where the mole stood last frame.
    EXPECT_EQ(page->background->position(), (Vector2 { 0.0f, -320.0f }));
    frame(0.016);
    EXPECT_EQ(page->background->position(), (Vector2 { 0.0f, -160.0f }));
}

TEST(GamePageClockTest, AFrameAsLongAsTheTimeLeftOrLongerEndsTheGameWithOnePopup)
{
    MusicRecorder music;
    // The first length leaves exactly zero, which already counts as time out; the others overshoot
    // it.
    for (double dt : { 60.0, 61.0, 1e9 }) {
        auto fresh = makeCameraGame();
        GamePage* other = fresh->world()->add(
            std::make_unique<GamePage>(GameDependencies { layoutDraws(rowsLayout({})), &music.owner }));
        fresh->step(0.0);
        fresh->step(dt);
        EXPECT_TRUE(other->isGameOver) << dt;
        // Two more frames, because a finished game must not add a second popup on a later one.
        fresh->step(0.1);
        fresh->step(0.1);
        const auto shown = findAll<GamePopup>(fresh->camera()->viewport());
        ASSERT_EQ(shown.size(), 1u) << dt;
        EXPECT_EQ(shown[0]->imageName, QStringLiteral("game_over.png"));
        EXPECT_EQ(shown[0]->priority(), 10);
    }
}

TEST_F(GamePageTest, ATimeBoxAtThreeSecondsLeftGivesThirteen)
{
    frame(57.0);
    ASSERT_EQ(page->leftTime, 3.0);
    press(Direction::down);
    EXPECT_EQ(page->leftTime, 13.0);
    // 12.99 left rounds to 13.0.
    frame(0.01);
    EXPECT_EQ(shownNumber(*page->timeDisplay), QStringLiteral("13.0"));
}

TEST_F(GamePageTest, SuccessFreezesTheClockAndTheBackgroundAndShowsNoGameOver)
{
    // Two frames are needed: the background trails by one, so only the second brings it to -160,
    // where the last check expects it.
    frame(9.9);
    frame(0.1);
    EventBus::instance().publish(QStringLiteral("GameSuccess"));
    EXPECT_TRUE(page->isGameOver);
    press(Direction::down); // the time box below the mole stays: the game is over
    EXPECT_TRUE(page->blockManager->blocks.contains(300));
    EventBus::instance().publish(QStringLiteral("ChangeLeftTime"), 10.0); // which nothing shows any more
    // 50 left plus the bonus of 10: the value still changes after success, but the display keeps
    // 50.0.
    EXPECT_EQ(page->leftTime, 60.0);
    // Each frame is longer than the 60 seconds left, so a clock still running would end the game
    // here.
    frame(100.0);
    frame(100.0);
    EXPECT_EQ(page->leftTime, 60.0);
    EXPECT_EQ(shownNumber(*page->timeDisplay), QStringLiteral("50.0"));
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(page->moleCharacter->position().y, -160.0f) << "the mole dug nothing";
    EXPECT_EQ(page->background->position().y, -160.0f) << "the background stays";
}

TEST_F(GamePageTest, AfterATimeOutALaterSuccessChangesNothing)
{
    frame(1.0);
    frame(60.0);
    frame(0.0);
    ASSERT_EQ(popups().size(), 1u);
    // Taken as it stands after the time-out, so the later check covers the added 10 and also that
    // two more seconds took nothing off.
    const double left = page->leftTime;
    EventBus::instance().publish(QStringLiteral("GameSuccess"));
    press(Direction::down);
    EXPECT_TRUE(page->blockManager->blocks.contains(300)) << "the time box below the mole stays";
    EventBus::instance().publish(QStringLiteral("ChangeLeftTime"), 10.0);
    frame(1.0);
    frame(1.0);
    EXPECT_EQ(popups().size(), 1u);
    EXPECT_TRUE(page->isGameOver);
    EXPECT_EQ(page->leftTime, left + 10.0) << "a time bonus still adds, invisibly";
    EXPECT_EQ(page->background->position().y, -160.0f);
}

TEST_F(GamePageTest, RemovalWithdrawsSubscriptionsAndHudItemsAndStopsTheMusic)
{
    // Letting the time run out first puts a popup on the viewport, which must outlive the page.
    frame(61.0);
    page->removeFromParent();
    frame(0.0);
    // Just the play from loading and the stop from removal; the time-out itself makes no music
    // call.
    ASSERT_EQ(music.calls.size(), 2u);
    EXPECT_EQ(music.calls[1].action, QStringLiteral("stop"));
    for (const char* topic : { "ChangeLeftTime", "GameSuccess", "CharacterMove", "AddAttackPower" })
        EXPECT_EQ(EventBus::instance().subscriberCount(QString::fromLatin1(topic)), 0) << topic;
    std::vector<Component*> hudItems;
    for (const auto& item : game->camera()->viewport().children())
        hudItems.push_back(item.get());
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(hudItems, std::vector<Component*> { popups()[0] }) << "only the popup stays: it leaves by its own button";
}

TEST_F(GamePageTest, ATimeBonusThatIsNotANumberOfSecondsIsIgnoredWithAConsoleLine)
{
    ConsoleCapture console;
    // The whole number 10 is refused too, since the bonus has to be sent as a double. A NaN let
    // through would spoil leftTime for good, as any sum with it is NaN.
    for (const EventPayload& payload : { EventPayload { 10 }, EventPayload {}, EventPayload { std::numeric_limits<double>::quiet_NaN() } })
        EventBus::instance().publish(QStringLiteral("ChangeLeftTime"), payload);
    EXPECT_EQ(page->leftTime, 60.0);
    EXPECT_EQ(console.lines().size(), 3);
    frame(1.0);
    EXPECT_FALSE(page->isGameOver);
}

}
