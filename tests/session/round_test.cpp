#include "game/block_component.h"
#include "game/block_manager_component.h"
#include "game/game_page.h"
#include "game/game_popup.h"
#include "game/gui_time_component.h"
#include "game/main_menu_page.h"
#include "game/mole_character.h"
#include "support/gameplay_support.h"
#include "support/session_driver.h"
#include "tunnix_frame.h"

#include <gtest/gtest.h>

namespace {

// The middle column (grid x 0) alternates power boxes, block1s and time boxes, so digging it
// goes quickly and the clock never runs out; the columns beside it are of other kinds.
BlockType quickColumn(int column, int row)
{
    if (column != 3)
        return column % 2 == 0 ? BlockType::block2 : BlockType::block3;
    static constexpr std::array<BlockType, 4> cycle { BlockType::item2, BlockType::block1, BlockType::item1, BlockType::block1 };
    return cycle[size_t(row % 4)];
}

// The real game root, driven the way a player drives it (see SessionDriver), with the checks of
// how a game ends.
class RoundTest : public ::testing::Test, protected SessionDriver {
protected:
    void arrowDown() { press(LogicalKey::arrowDown); }

    // What a player does who keeps playing after the end: frames of 1/60 s for that many seconds,
    // with an arrow pressed and released every sixth frame, ten a second, round all four arrows
    // with most presses on Down. Returns the number of presses.
    int hammerArrows(double seconds)
    {
        static constexpr std::array<std::uint64_t, 5> keys { LogicalKey::arrowDown, LogicalKey::arrowLeft,
            LogicalKey::arrowDown, LogicalKey::arrowRight, LogicalKey::arrowUp };
        const int frames = int(seconds * 60.0);
        int presses = 0;
        for (int step = 0; step < frames; ++step) {
            if (step % 6 == 0) {
                const std::uint64_t key = keys[size_t(presses++) % keys.size()];
                frame.onKeyEvent({ KeyEventKind::down, key });
                frame.onKeyEvent({ KeyEventKind::up, key });
            }
            frame.step(1.0 / 60.0);
        }
        return presses;
    }

    // Frames of 1/20 s until the clock has run out, for at most that many seconds.
    void runOutOfTime(GamePage& game, double seconds = 70.0)
    {
        for (int step = 0; step < int(seconds * 20.0) && !game.isGameOver; ++step)
            frame.step(0.05);
        frame.step(0.0);
    }

    // The one result popup shows that picture, and its button leads back to a clean main menu.
    void leaveTheOnlyPopup(const QString& picture)
    {
        ASSERT_EQ(popups().size(), 1u);
        EXPECT_EQ(popups()[0]->imageName, picture);
        tapPopupButton();
        expectBackAtANewMainMenu();
    }

    void expectBackAtANewMainMenu()
    {
        EXPECT_EQ(frame.camera()->position(), (Vector2 { 0.0f, 0.0f })) << "at once, before any frame";
        frame.step(0.0);
        frame.step(0.0);
        EXPECT_TRUE(screens<GamePage>().empty());
        EXPECT_EQ(screens<MainMenuPage>().size(), 1u);
        EXPECT_TRUE(popups().empty());
        EXPECT_TRUE(frame.camera()->viewport().children().empty());
        for (const auto& [topic, count] : subscriberCounts()) {
            const bool frameTopic = topic == "MoveCamera" || topic == "AddViewport" || topic == "RemvoeViewport"
                || topic == "MainMenu" || topic == "GamePage";
            EXPECT_EQ(count, frameTopic ? 1 : 0) << topic.toStdString();
        }
        ASSERT_FALSE(music.calls.empty());
        EXPECT_EQ(music.calls.back().action, QStringLiteral("stop"));
    }
};

TEST_F(RoundTest, FromTheTitleDownToDepthHundredAndBackToTheMenu)
{
    ASSERT_TRUE(reachMainMenu());
    GamePage* game = startGame(quickColumn);
    ASSERT_NE(game, nullptr);
    for (const auto& [topic, count] : subscriberCounts())
        EXPECT_EQ(count, 1) << topic.toStdString();
    MoleCharacter& mole = *game->moleCharacter;

    int presses = 0;
    for (; presses < 2000 && !mole.isSuccess; ++presses) {
        arrowDown();
        settle(mole);
    }
    ASSERT_TRUE(mole.isSuccess) << "after " << presses << " presses the mole is at depth " << mole.depth();
    EXPECT_EQ(mole.depth(), 100.0);
    EXPECT_EQ(mole.attackPower, 3 + 25);
    EXPECT_TRUE(game->isGameOver);
    EXPECT_GT(game->leftTime, 60.0) << "25 time boxes";
    EXPECT_GT(frame.camera()->position().y, 10000.0f) << "the camera followed the mole down";
    frame.step(0.0);
    leaveTheOnlyPopup(QStringLiteral("game_success.png"));
}

// The middle column (grid x 0) is one touching group of block1s: four presses of Down break all
// of it at once and the mole falls through to the bottom row, depth 100. The columns beside it
// alternate two other kinds, so nothing else joins the group.
BlockType oneDeepColumn(int column, int row)
{
    (void)row;
    if (column == 3)
        return BlockType::block1;
    return column % 2 == 0 ? BlockType::block2 : BlockType::block3;
}

// The state of a game that a key could change.
struct PlayState {
    Vector2 molePosition;
    int attackPower = 0;
    size_t blocks = 0;
    int hpBelow = 0;
    double leftTime = 0.0;

    static PlayState of(GamePage& game)
    {
        MoleCharacter& mole = *game.moleCharacter;
        // The cell under the mole in its column (grid x 0, column index 3); none below the field.
        const int rowBelow = int(mole.gridPosition().y) + 1;
        const auto& blocks = game.blockManager->blocks;
        const auto below = rowBelow < BlockManagerComponent::rows ? blocks.find(300 + rowBelow) : blocks.end();
        return { mole.position(), mole.attackPower, blocks.size(), below == blocks.end() ? -1 : below->second->hp,
            game.leftTime };
    }
    bool operator==(const PlayState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PlayState& state)
{
    return out << "mole at (" << state.molePosition.x << ", " << state.molePosition.y << "), power "
               << state.attackPower << ", " << state.blocks << " blocks, hp below " << state.hpBelow << ", "
               << state.leftTime << " s left";
}

TEST_F(RoundTest, ATimeOutIsFinalWhateverThePlayerPressesAfterIt)
{
    auto results = std::make_unique<BusRecorder>(QStringList { QStringLiteral("GameSuccess") });
    ASSERT_TRUE(reachMainMenu());
    GamePage* game = startGame(oneDeepColumn);
    ASSERT_NE(game, nullptr);
    MoleCharacter& mole = *game->moleCharacter;
    settle(mole);
    arrowDown();
    arrowDown();
    ASSERT_EQ(game->blockManager->blocks.at(300)->hp, 4) << "two hits of power 3 on a block1 of 10";

    runOutOfTime(*game);
    ASSERT_TRUE(game->isGameOver);
    ASSERT_EQ(popups().size(), 1u);
    const PlayState atTimeOut = PlayState::of(*game);
    const QString depthShown = shownNumber(*mole.depthDisplay);
    const QString powerShown = shownNumber(*mole.powerDisplay);

    const int presses = hammerArrows(30.0);
    frame.step(0.0);
    EXPECT_EQ(PlayState::of(*game), atTimeOut) << "after " << presses << " presses";
    EXPECT_EQ(mole.depth(), 0.0);
    EXPECT_EQ(shownNumber(*mole.depthDisplay), depthShown);
    EXPECT_EQ(shownNumber(*mole.powerDisplay), powerShown);
    EXPECT_FALSE(mole.isSuccess);
    EXPECT_EQ(results->count(QStringLiteral("GameSuccess")), 0);
    results.reset();
    leaveTheOnlyPopup(QStringLiteral("game_over.png"));
}

// The fall down the emptied column takes 20 s; the clock runs out on the way down. The fall ends
// at the bottom row, but a lost game stays lost.
TEST_F(RoundTest, AFallThatReachesTheBottomAfterTheTimeOutWinsNothing)
{
    auto results = std::make_unique<BusRecorder>(QStringList { QStringLiteral("GameSuccess") });
    ASSERT_TRUE(reachMainMenu());
    GamePage* game = startGame(oneDeepColumn);
    ASSERT_NE(game, nullptr);
    MoleCharacter& mole = *game->moleCharacter;
    settle(mole);
    runOutOfTime(*game, 50.0);
    ASSERT_FALSE(game->isGameOver);
    for (int press = 0; press < 4; ++press)
        arrowDown();
    ASSERT_EQ(game->blockManager->getGridYPosition(0.0, -1.0), 100.0) << "the whole column broke at once";

    runOutOfTime(*game);
    ASSERT_TRUE(game->isGameOver);
    ASSERT_LT(mole.depth(), 90.0) << "still falling";
    hammerArrows(30.0);
    EXPECT_EQ(mole.depth(), 100.0) << "the fall under way ends where it would have";
    EXPECT_FALSE(mole.isSuccess);
    EXPECT_EQ(results->count(QStringLiteral("GameSuccess")), 0);
    frame.step(0.0);
    results.reset();
    leaveTheOnlyPopup(QStringLiteral("game_over.png"));
}

TEST_F(RoundTest, SuccessIsFinalTooAndTheClockShowsNoTimeOutAfterIt)
{
    auto results = std::make_unique<BusRecorder>(QStringList { QStringLiteral("GameSuccess") });
    ASSERT_TRUE(reachMainMenu());
    GamePage* game = startGame(oneDeepColumn);
    ASSERT_NE(game, nullptr);
    MoleCharacter& mole = *game->moleCharacter;
    settle(mole);
    for (int press = 0; press < 4; ++press)
        arrowDown();
    // The fall through the emptied column takes about 20 s.
    for (int step = 0; step < 1000 && !mole.isSuccess; ++step)
        frame.step(0.05);
    ASSERT_TRUE(mole.isSuccess);
    ASSERT_TRUE(game->isGameOver);
    const PlayState atSuccess = PlayState::of(*game);
    ASSERT_GT(atSuccess.leftTime, 30.0);

    // Together longer than the whole clock: it would have run out had it still been running.
    hammerArrows(30.0);
    for (int step = 0; step < 600; ++step)
        frame.step(0.05);
    frame.step(0.0);
    EXPECT_EQ(PlayState::of(*game), atSuccess);
    EXPECT_EQ(results->count(QStringLiteral("GameSuccess")), 1);
    results.reset();
    leaveTheOnlyPopup(QStringLiteral("game_success.png"));
}

TEST_F(RoundTest, RunningOutOfTimeShowsGameOverAndANewGameStartsAfresh)
{
    ASSERT_TRUE(reachMainMenu());
    GamePage* first = startGame(quickColumn);
    ASSERT_NE(first, nullptr);
    settle(*first->moleCharacter);
    arrowDown();
    arrowDown();
    frame.step(100.0);
    frame.step(0.0);
    leaveTheOnlyPopup(QStringLiteral("game_over.png"));

    GamePage* second = startGame(rowsLayout({}));
    ASSERT_NE(second, nullptr);
    for (const auto& [topic, count] : subscriberCounts())
        EXPECT_EQ(count, 1) << topic.toStdString();
    EXPECT_EQ(second->leftTime, 60.0);
    EXPECT_FALSE(second->isGameOver);
    EXPECT_EQ(second->blockManager->blocks.size(), 600u);
    EXPECT_EQ(second->moleCharacter->position(), (Vector2 { 0.0f, -320.0f }));
    EXPECT_EQ(second->moleCharacter->attackPower, 3);
    EXPECT_EQ(findAll<MoleCharacter>(*frame.world()).size(), 1u);
    EXPECT_EQ(findAll<BlockManagerComponent>(*frame.world()).size(), 1u);

    settle(*second->moleCharacter);
    arrowDown();
    EXPECT_EQ(second->blockManager->blocks.at(300)->hp, 17) << "the key reaches the new mole";
}
}
