#include "engine/focus_node.h"
#include "engine/game_view.h"
#include "functions/event_bus.h"
#include "functions/game_function.h"
#include "game/game_page.h"
#include "game/main_menu_page.h"
#include "game/mole_character.h"
#include "support/gameplay_support.h"
#include "tunnix_frame.h"

#include <QDir>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>
#include <random>

namespace {

struct PaneCase {
    const char* name;
    QSize pane;

    friend void PrintTo(const PaneCase& paneCase, std::ostream* out)
    {
        *out << paneCase.name << " " << paneCase.pane.width() << " x " << paneCase.pane.height();
    }
};

// A scripted game played through the real game view, which repaints only what changed, and
// compared after every frame with the whole frame drawn afresh: the pixels on screen must be
// exactly those of a full repaint.
class PartialRepaintTest : public ::testing::TestWithParam<PaneCase> {
protected:
    void SetUp() override
    {
        view = std::make_unique<GameView>(std::move(ownedRoot), focus);
        view->setPaneColor(GameColors::pane);
        view->setLoopRunning(false);
        view->resize(GetParam().pane);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }

    // One frame of the game, then the look: what the view's window shows against a full frame.
    void frame(double dt)
    {
        view->advance(dt, GameView::Paint::now);
        ++frames;
        const QImage shown = view->screen()->grabWindow(view->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        if (expected.size() != view->size())
            expected = QImage(view->size(), QImage::Format_RGB32);
        {
            QPainter painter(&expected);
            view->paintFrame(painter, view->size());
        }
        ASSERT_EQ(shown.size(), expected.size());
        if (shown == expected)
            return;
        QRect differing;
        int count = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if (shown.pixel(x, y) != expected.pixel(x, y)) {
                    differing |= QRect(x, y, 1, 1);
                    ++count;
                }
            }
        }
        if (const QString folder = qEnvironmentVariable("TUNNIX_SCREENSHOT_DIR"); !folder.isEmpty()) {
            shown.save(QDir(folder).filePath(QStringLiteral("partial-%1-shown.png").arg(frames)));
            expected.save(QDir(folder).filePath(QStringLiteral("partial-%1-expected.png").arg(frames)));
        }
        FAIL() << "frame " << frames << " (" << stage << "): " << count << " pixels differ within ("
               << differing.x() << ", " << differing.y() << ", " << differing.width() << " x " << differing.height() << ")";
    }

    void playFrames(int count, double dt)
    {
        for (int index = 0; index < count && !HasFatalFailure(); ++index)
            frame(dt);
    }

    // A canvas point of a point of the view or of the world, where the camera stands now.
    QPointF paneOfViewport(QPointF point) const
    {
        const CameraComponent& camera = *root.camera();
        return camera.viewRect(view->size()).topLeft() + point * camera.viewScale(view->size());
    }
    QPointF paneOfWorld(QPointF point) const
    {
        const CameraComponent& camera = *root.camera();
        return paneOfViewport(point - camera.position().toPointF() + camera.resolution().toPointF() / 2.0);
    }

    void click(QPointF at) { QTest::mouseClick(view.get(), Qt::LeftButton, {}, at.toPoint()); }

    // The title in three frames, then the start button, as a player presses it.
    GamePage* startGame()
    {
        stage = "title, skipped";
        playFrames(2, 1.05);
        playFrames(1, frameSeconds);
        click(paneOfWorld({ 0.0, 300.0 }));
        stage = "game start";
        playFrames(12, frameSeconds);
        const std::vector<GamePage*> games = findAll<GamePage>(*root.world());
        return !HasFatalFailure() && games.size() == 1 ? games.front() : nullptr;
    }

    static constexpr double frameSeconds = 1.0 / 20.0;

    MusicRecorder music;
    std::unique_ptr<TunnixFrame> ownedRoot = std::make_unique<TunnixFrame>(
        std::make_unique<TunnixCamera>(), std::make_unique<TunnixWorld>(GameDependencies { seededDraws(31), &music.owner }));
    // The view takes the root over and ends it.
    TunnixFrame& root = *ownedRoot;
    FocusNode focus;
    std::unique_ptr<GameView> view;
    QImage expected;
    int frames = 0;
    const char* stage = "";
};

// The title's fades, the still menu, and the start button's pressed look.
TEST_P(PartialRepaintTest, TitleAndMenu)
{
    stage = "title";
    playFrames(45, frameSeconds);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(findAll<MainMenuPage>(*root.world()).empty()) << "the title did not hand over to the menu";
    stage = "menu";
    playFrames(3, frameSeconds);
    stage = "start button held";
    const QPointF start = paneOfWorld({ 0.0, 300.0 });
    QTest::mousePress(view.get(), Qt::LeftButton, {}, start.toPoint());
    playFrames(2, frameSeconds);
    stage = "start button let go beside it";
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(2, 2));
    playFrames(2, frameSeconds);
    EXPECT_TRUE(findAll<GamePage>(*root.world()).empty());
}

// Digging: the camera follows the falling mole, blocks lose hit points and fade out, the clock
// and the depth count, items hand out their bonuses.
TEST_P(PartialRepaintTest, Digging)
{
    GamePage* game = startGame();
    ASSERT_TRUE(game);
    stage = "digging";
    ASSERT_TRUE(view->hasFocus());
    EventBus::instance().publish(QStringLiteral("AddAttackPower"), 20);
    std::mt19937_64 keys(5);
    const Qt::Key arrows[] = { Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up };
    for (int index = 0; index < 160 && !HasFatalFailure(); ++index) {
        if (index % 3 == 0)
            QTest::keyClick(view.get(), arrows[std::uniform_int_distribution<int>(0, 5)(keys)]);
        frame(frameSeconds);
    }
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(game->moleCharacter->depth(), 3.0) << "the mole hardly dug; the script tests too little";
}

// The clock's last seconds (red, pulsing) and its end: the popup, its button back to the menu,
// and the next game.
TEST_P(PartialRepaintTest, ResultPopupAndTheNextGame)
{
    GamePage* game = startGame();
    ASSERT_TRUE(game);
    stage = "the last ten seconds";
    playFrames(1, 48.5);
    playFrames(40, frameSeconds);
    ASSERT_FALSE(HasFatalFailure());
    stage = "time out and popup";
    playFrames(1, 1000.0);
    playFrames(4, frameSeconds);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(game->isGameOver);
    click(paneOfViewport({ 960.0, 840.0 }));
    stage = "back on the menu";
    playFrames(4, frameSeconds);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(findAll<MainMenuPage>(*root.world()).empty()) << "the popup's button did not lead to the menu";
    click(paneOfWorld({ 0.0, 300.0 }));
    stage = "second game";
    playFrames(10, frameSeconds);
}

INSTANTIATE_TEST_SUITE_P(Panes, PartialRepaintTest,
    ::testing::Values(PaneCase { "window_pane", { 1560, 1080 } }, PaneCase { "short_wide_pane", { 1200, 500 } },
        PaneCase { "narrow_pane", { 701, 913 } }),
    [](const ::testing::TestParamInfo<PaneCase>& info) { return std::string(info.param.name); });

}
