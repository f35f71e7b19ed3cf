#include "engine/focus_node.h"
#include "engine/game_view.h"
#include "functions/event_bus.h"
#include "functions/game_function.h"
#include "game/clock_alarm.h"
#include "game/controls_hint.h"
#include "game/game_page.h"
#include "game/game_popup.h"
#include "game/main_menu_page.h"
#include "game/mole_character.h"
#include "support/gameplay_support.h"
#include "support/player_pictures.h"
#include "support/qt_message_capture.h"
#include "tunnix_frame.h"

#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>

namespace {

// The first row holds a time box under the mole's landing place (the fourth column) and a power
// box beside it; below, a mixed field from a seed, with groups of one kind to break together.
BlockType eveningField(int column, int row)
{
    if (row == 0)
        return std::array { BlockType::block2, BlockType::block2, BlockType::item2, BlockType::item1, BlockType::block3,
            BlockType::block3 }[size_t(column)];
    std::uint64_t mixed = std::uint64_t(column * 7919 + row * 104729) * 0x9E3779B97F4A7C15ull;
    mixed ^= mixed >> 29;
    const int pick = int(mixed % 20);
    if (pick == 0)
        return BlockType::item1;
    if (pick == 1)
        return BlockType::item2;
    // Neighbours share a kind often enough for group breaks.
    return *blockTypeAt((row / 2 + column / 3 + pick / 9) % 5);
}

// The middle column alternates power boxes, block1s and time boxes, so the mole reaches the
// bottom quickly.
BlockType quickColumn(int column, int row)
{
    if (column != 3)
        return column % 2 == 0 ? BlockType::block2 : BlockType::block3;
    static constexpr std::array<BlockType, 4> cycle { BlockType::item2, BlockType::block1, BlockType::item1, BlockType::block1 };
    return cycle[size_t(row % 4)];
}

// A player's evening in the real game view, as a fresh process shows it (pictures decoded at the
// size they are drawn at, the controls hint in the first game), with the frame check on: every
// frame drawn by partial repaint must equal the same frame drawn whole, and every component
// must paint within the bounds it declares.
class FrameCheckSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ControlsHint::forgetShownForTests();
        view = std::make_unique<GameView>(std::move(ownedRoot), focus);
        view->setPaneColor(GameColors::pane);
        view->setLoopRunning(false);
        view->resize(pane.toSize());
        view->setFrameCheck([this](const QString& message) {
            failures.append(QStringLiteral("%1 (%2)").arg(message, QString::fromLatin1(stage)));
        });
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }

    void TearDown() override { ControlsHint::forgetShownForTests(); }

    // The window's frame timer.
    static constexpr double windowFrame = 0.016;

    void frames(int count, double dt = 1.0 / 20.0)
    {
        for (int index = 0; index < count; ++index)
            view->advance(dt, GameView::Paint::now);
    }
    // As in a real window, input lands after a frame's step and before that frame's paint.
    void betweenStepAndPaint(const std::function<void()>& input)
    {
        view->advance(windowFrame, GameView::Paint::later);
        input();
        QCoreApplication::processEvents();
    }
    // After a key the game runs at the window's pace (three of its frames for each frame of
    // 1/20 s asked for): what ends or fades within a few frames ends as a player sees it.
    void key(Qt::Key arrow, int settleFrames = 3)
    {
        betweenStepAndPaint([&] { QTest::keyClick(view.get(), arrow); });
        frames(settleFrames * 3, windowFrame);
    }
    // The same at 1/20 s a frame: a long dig in a third of the frames.
    void quickKey(Qt::Key arrow, int settleFrames)
    {
        betweenStepAndPaint([&] { QTest::keyClick(view.get(), arrow); });
        frames(settleFrames);
    }
    void click(QPointF viewPoint, bool world)
    {
        const CameraComponent& camera = *root.camera();
        QPointF point = viewPoint;
        if (world)
            point = viewPoint - camera.position().toPointF() + camera.resolution().toPointF() / 2.0;
        const QPointF pane = camera.viewRect(view->size()).topLeft() + point * camera.viewScale(view->size());
        betweenStepAndPaint([&] { QTest::mouseClick(view.get(), Qt::LeftButton, {}, pane.toPoint()); });
    }
    GamePage* startGame(FieldLayout layout)
    {
        draws = layoutDraws(std::move(layout));
        click({ 0.0, 300.0 }, true);
        frames(2);
        const auto games = findAll<GamePage>(*root.world());
        return games.size() == 1 ? games.front() : nullptr;
    }
    // Frames until the clock shows less than that many seconds (big steps first).
    void playUntilLeft(GamePage& game, double seconds)
    {
        while (!game.isGameOver && game.leftTime > seconds + 2.0)
            frames(1, game.leftTime - seconds - 1.5);
        while (!game.isGameOver && game.leftTime > seconds)
            frames(1);
    }

    void expectEveryFrameWhole(int atLeast)
    {
        EXPECT_GT(view->frameCheck()->framesChecked(), atLeast);
        EXPECT_TRUE(failures.isEmpty()) << failures.size() << " faults; the first:\n"
                                        << (failures.isEmpty() ? QString() : failures.first()).toStdString();
        EXPECT_TRUE(messages.warnings().isEmpty()) << messages.report().toStdString();
    }

    // Half the window's game pane: the same drawing at a quarter of the pixels to compare.
    QSizeF pane { 780.0, 540.0 };
    PlayerPictures pictures { pane };
    QtMessageCapture messages;
    MusicRecorder music;
    BlockManagerComponent::RandomSource draws = seededDraws(11);
    std::unique_ptr<TunnixFrame> ownedRoot = std::make_unique<TunnixFrame>(std::make_unique<TunnixCamera>(),
        std::make_unique<TunnixWorld>(GameDependencies { [this] { return draws(); }, &music.owner }));
    TunnixFrame& root = *ownedRoot;
    FocusNode focus;
    std::unique_ptr<GameView> view;
    QStringList failures;
    const char* stage = "";
};

// The first game of a fresh process, played until the clock runs out.
TEST_F(FrameCheckSessionTest, AFirstGameToItsTimeOutDrawsEveryFrameAsAWholeFrameWould)
{
    stage = "title and menu";
    frames(50);
    ASSERT_EQ(findAll<MainMenuPage>(*root.world()).size(), 1u);

    stage = "first game: landing, the controls hint";
    GamePage* game = startGame(eveningField);
    ASSERT_NE(game, nullptr);
    frames(12);
    // What the player did when the stale mole stayed: up, then right five times.
    stage = "first game: up, then right five times";
    key(Qt::Key_Up, 2);
    for (int step = 0; step < 5; ++step)
        key(Qt::Key_Right, 2);
    frames(20);
    stage = "first game: jumps at the surface, against the right edge";
    for (int step = 0; step < 4; ++step)
        key(Qt::Key_Right, 4);
    key(Qt::Key_Up, 12);
    stage = "first game: against the left edge";
    for (int step = 0; step < 9; ++step)
        key(Qt::Key_Left, 4);
    key(Qt::Key_Up, 6);
    key(Qt::Key_Left, 6);
    stage = "first game: the controls hint fades";
    frames(60);
    stage = "first game: digging, falling, breaks, chips and bonuses";
    EventBus::instance().publish(QStringLiteral("AddAttackPower"), 2);
    const std::array<Qt::Key, 6> digging { Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Left,
        Qt::Key_Down };
    for (int press = 0; press < 40 && !game->isGameOver; ++press)
        key(digging[size_t(press) % digging.size()], 3);
    frames(10);
    EXPECT_GE(game->moleCharacter->depth(), 4.0) << "the script dug too little to test digging";

    stage = "first game: the clock turns red";
    playUntilLeft(*game, 9.5);
    frames(12);
    ASSERT_TRUE(game->feedback().clockAlarm() && game->feedback().clockAlarm()->isWarning());
    stage = "first game: time-out popup";
    playUntilLeft(*game, 0.0);
    frames(10);
    ASSERT_TRUE(game->isGameOver);
    ASSERT_EQ(findAll<GamePopup>(root.camera()->viewport()).size(), 1u);
    click({ 960.0, 840.0 }, false);
    stage = "back on the menu";
    frames(6);
    ASSERT_EQ(findAll<MainMenuPage>(*root.world()).size(), 1u);
    expectEveryFrameWhole(150);
}

// A game after the first (no controls hint), dug to the bottom, and the way back to the menu.
TEST_F(FrameCheckSessionTest, ASecondGameToItsSuccessDrawsEveryFrameAsAWholeFrameWould)
{
    stage = "title and menu";
    frames(50);
    stage = "first game, left at once";
    GamePage* first = startGame(eveningField);
    ASSERT_NE(first, nullptr);
    frames(4);
    first->leftTime = 0.2;
    frames(14);
    ASSERT_TRUE(first->isGameOver);
    ASSERT_EQ(findAll<GamePopup>(root.camera()->viewport()).size(), 1u);
    click({ 960.0, 840.0 }, false);
    frames(6);
    ASSERT_EQ(findAll<MainMenuPage>(*root.world()).size(), 1u);

    stage = "second game: down to the bottom";
    GamePage* game = startGame(quickColumn);
    ASSERT_NE(game, nullptr);
    frames(10);
    EventBus::instance().publish(QStringLiteral("AddAttackPower"), 20);
    for (int press = 0; press < 400 && !game->isGameOver; ++press)
        quickKey(Qt::Key_Down, 2);
    ASSERT_TRUE(game->moleCharacter->isSuccess);
    stage = "second game: success popup";
    frames(20);
    click({ 960.0, 840.0 }, false);
    stage = "back on the menu again";
    frames(6);

    ASSERT_EQ(findAll<MainMenuPage>(*root.world()).size(), 1u);
    expectEveryFrameWhole(150);
}

}
