/*
 * Plays whole rounds, from the title through a win or a time-out and back to the menu, and checks
 * that a finished round leaves nothing behind. Each test reaches the menu, picks a field layout,
 * starts a game with a tap and then drives the mole by key events and frame steps. Screen changes
 * asked for by a tap or an event are looked at after steps of zero seconds, which let them take
 * effect without running the game clock. Subscriber counts on the event bus show whether an old
 * round is still listening.
 */
#include "game/block_component.h"
#include "game/block_manager_component.h"
#include "game/game_page.h"
#include "game/game_popup.h"
#include "game/main_menu_page.h"
#include "game/mole_character.h"
#include "gameplay_support.h"
#include "tunnix_frame.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <typeinfo>

namespace {

// The middle column (grid x 0) alternates power boxes, block1s and time boxes, so digging it
// goes quickly and the clock never runs out; the columns beside it are of other kinds.
BlockType quickColumn(int column, int row)
{
    if (column != 3)
        return column % 2 == 0 ? BlockType::block2 : BlockType::block3;
    static constexpr std::array<BlockType, 4> cycle { BlockType::item2, BlockType::block1, BlockType::item1, BlockType::block1 };
    // Rows 0, 4, ... 96 give item2 and rows 2, 6, ... 98 give item1, so 100 rows hold 25 of each.
    // The row must not be negative: the cast would turn the remainder into a huge index.
    return cycle[size_t(row % 4)];
}

// The real game root, driven like the game view drives it: frames with chosen times, taps at
// points of a 1560 x 1080 pane, arrow keys through its key handler.
class GameplayRound : public ::testing::Test {
protected:
    void render()
    {
        QImage image(canvas.toSize(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        frame.render(painter, canvas);
    }

    QPointF canvasOfViewport(QPointF point) const
    {
        return frame.camera()->viewRect(canvas).topLeft() + point * frame.camera()->viewScale(canvas);
    }

    QPointF canvasOfWorld(QPointF point) const
    {
        // The camera's position appears at viewport point (960, 525), not at the middle height of
        // 540. With the camera at the origin, world point (0, 300) is therefore viewport point
        // (960, 825).
        const Vector2 camera = frame.camera()->position();
        return canvasOfViewport(point - camera.toPointF() + QPointF(960.0, 525.0));
    }

    void tap(QPointF canvasPoint)
    {
        render();
        frame.tapDown(canvasPoint);
        frame.tapUp(canvasPoint);
    }

    void arrowDown() { frame.onKeyEvent({ KeyEventKind::down, LogicalKey::arrowDown }); }

    template<typename Screen>
    std::vector<Screen*> screens() const
    {
        std::vector<Screen*> found;
        for (const auto& child : frame.world()->children()) {
            // The match is exact, so a class derived from Screen is not counted, and the
            // static_cast below is valid. A screen already on its way out is skipped although it
            // is still among the children.
            if (typeid(*child) == typeid(Screen) && !child->isRemoving())
                found.push_back(static_cast<Screen*>(child.get()));
        }
        return found;
    }

    std::vector<GamePopup*> popups() { return findAll<GamePopup>(frame.camera()->viewport()); }

    // Plays the title to its end.
    void reachMainMenu()
    {
        // At most 100 steps of 0.05 s: a title that does not end fails the check below after 5 s
        // of game time instead of hanging the test.
        for (int step = 0; step < 100 && screens<MainMenuPage>().empty(); ++step)
            frame.step(0.05);
        frame.step(0.0);
        ASSERT_EQ(screens<MainMenuPage>().size(), 1u);
    }

    // Taps the start button at the centre of its place in the world, (0, 300).
    GamePage* startGame(FieldLayout layout)
    {
        // This must come before the tap, because the new game's field is drawn from whatever
        // source is stored here at that time.
        draws = layoutDraws(std::move(layout));
        tap(canvasOfWorld({ 0.0, 300.0 }));
        frame.step(0.0);
        frame.step(0.0);
        const auto games = screens<GamePage>();
        return games.size() == 1 ? games[0] : nullptr;
    }

    // Frames of 1/20 s until the mole stands on its ground.
    void settle(MoleCharacter& mole)
    {
        // Gives up after 400 * 0.05 = 20 s without reporting it, so a mole that never lands shows
        // only in the caller's own checks.
        for (int step = 0; step < 400; ++step) {
            frame.step(0.05);
            if (double(mole.position().y) == mole.groundY && mole.velocity.y == 0.0f)
                return;
        }
    }

    // The popup's button lies at (960, 840) of the view.
    void tapPopupButton() { tap(canvasOfViewport({ 960.0, 840.0 })); }

    void expectBackAtANewMainMenu()
    {
        EXPECT_EQ(frame.camera()->position(), (Vector2 { 0.0f, 0.0f })) << "at once, before any frame";
        frame.step(0.0);
        frame.step(0.0);
        EXPECT_TRUE(screens<GamePage>().empty());
        EXPECT_EQ(screens<MainMenuPage>().size(), 1u);
        EXPECT_TRUE(popups().empty());
        EXPECT_TRUE(frame.camera()->viewport().children().empty());
        // Topics of the frame itself keep their one subscriber; a count above 0 on another topic
        // means that something from the ended round still hears events.
        for (const auto& [topic, count] : subscriberCounts()) {
            const bool frameTopic = topic == "MoveCamera" || topic == "AddViewport" || topic == "RemvoeViewport"
                || topic == "MainMenu" || topic == "GamePage";
            EXPECT_EQ(count, frameTopic ? 1 : 0) << topic.toStdString();
        }
        ASSERT_FALSE(music.calls.empty());
        EXPECT_EQ(music.calls.back().action, QStringLiteral("stop"));
    }

    MusicRecorder music;
    // The draws of the next game's field; startGame() sets them.
    BlockManagerComponent::RandomSource draws = seededDraws(1);
    // Declared after music and draws because the world holds a pointer into the one and a lambda
    // that reads the other; members are destroyed in reverse order, so the frame goes first. The
    // lambda looks up draws at each call, which lets startGame() change the layout for a world
    // that already exists.
    TunnixFrame frame { std::make_unique<TunnixCamera>(),
        std::make_unique<TunnixWorld>(GameDependencies { [this] { return draws(); }, &music.owner }) };
    QSizeF canvas { 1560.0, 1080.0 };
};

TEST_F(GameplayRound, FromTheTitleDownToDepthHundredAndBackToTheMenu)
{
    reachMainMenu();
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
    // The mole starts with 3 and gains 1 from each of the column's 25 power boxes.
    EXPECT_EQ(mole.attackPower, 3 + 25);
    EXPECT_TRUE(game->isGameOver);
    EXPECT_GT(game->leftTime, 60.0) << "25 time boxes";
    EXPECT_GT(frame.camera()->position().y, 10000.0f) << "the camera followed the mole down";
    frame.step(0.0);
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(popups()[0]->imageName, QStringLiteral("game_success.png"));

    tapPopupButton();
    expectBackAtANewMainMenu();
}

TEST_F(GameplayRound, RunningOutOfTimeShowsGameOverAndANewGameStartsAfresh)
{
    reachMainMenu();
    GamePage* first = startGame(quickColumn);
    ASSERT_NE(first, nullptr);
    settle(*first->moleCharacter);
    arrowDown();
    arrowDown();
    // One frame longer than the 60 s on the clock ends the round in a single step.
    frame.step(100.0);
    frame.step(0.0);
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(popups()[0]->imageName, QStringLiteral("game_over.png"));

    tapPopupButton();
    expectBackAtANewMainMenu();

    GamePage* second = startGame(rowsLayout({}));
    ASSERT_NE(second, nullptr);
    // A subscription left over from the first game would raise a count to 2.
    for (const auto& [topic, count] : subscriberCounts())
        EXPECT_EQ(count, 1) << topic.toStdString();
    EXPECT_EQ(second->leftTime, 60.0);
    EXPECT_FALSE(second->isGameOver);
    EXPECT_EQ(second->blockManager->blocks.size(), 600u);
    // Still the starting place: startGame() steps by zero seconds only, so the mole has had no
    // time to fall.
    EXPECT_EQ(second->moleCharacter->position(), (Vector2 { 0.0f, -320.0f }));
    EXPECT_EQ(second->moleCharacter->attackPower, 3);
    EXPECT_EQ(findAll<MoleCharacter>(*frame.world()).size(), 1u);
    EXPECT_EQ(findAll<BlockManagerComponent>(*frame.world()).size(), 1u);

    settle(*second->moleCharacter);
    arrowDown();
    EXPECT_EQ(second->blockManager->blocks.at(300)->hp, 17) << "the key reaches the new mole";
}

}
