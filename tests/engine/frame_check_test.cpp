#include "engine/camera_component.h"
#include "engine/focus_node.h"
#include "engine/frame_check.h"
#include "engine/game_view.h"
#include "engine/key_event.h"
#include "engine/position_component.h"
#include "engine/world.h"
#include "support/checked_view.h"
#include "support/paint_counter.h"
#include "support/recorder.h"
#include "support/test_support.h"

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Paints a red square at (100, 100) of the world and declares nothing: the seam of a component
// that forgets its bounds.
class UndeclaredPainter : public Component {
protected:
    void render(QPainter& painter) override { painter.fillRect(QRectF(100, 100, 50, 50), Qt::red); }
};

// A 50 x 50 box that paints a bar 80 wide: past its box on the right.
class OverflowingBox : public PositionComponent {
public:
    OverflowingBox()
        : PositionComponent({ 20.0f, 20.0f }, { 50.0f, 50.0f })
    {
    }

protected:
    void render(QPainter& painter) override { painter.fillRect(QRectF(0, 0, 80, 50), Qt::blue); }
};

// Paints a green square inside its box, which a step moves without reporting the change: its
// old pixels stay on screen, as a stale picture does.
class UnreportedMove : public PositionComponent {
public:
    UnreportedMove()
        : PositionComponent({ 200.0f, 200.0f }, { 120.0f, 40.0f })
    {
    }
    float shift = 0.0f;

protected:
    void render(QPainter& painter) override { painter.fillRect(QRectF(shift, 0, 40, 40), Qt::green); }
};

// Paints inside its box and reports every change: what every component should do.
class HonestBox : public PositionComponent {
public:
    HonestBox()
        : PositionComponent({ 300.0f, 20.0f }, { 60.0f, 60.0f })
    {
    }
    void moveRight() { setX(position().x + 7.0f); }

protected:
    void render(QPainter& painter) override { painter.fillRect(QRectF(0, 0, 60, 60), Qt::yellow); }
};

struct CheckCase {
    const char* name;
    std::function<void(World&)> build;
    // Runs between frames; may do nothing.
    std::function<void(World&)> play;
    // Part of the first message, naming the component, or empty when the check must stay quiet.
    const char* named;
    // Part of the message on the frame that differs from a whole one, or empty.
    const char* differs;
};

class FrameCheckTest : public ::testing::TestWithParam<CheckCase> { };

// Each fault fails the check in its first frame, naming the rectangle and the component drawn
// there; the honest component, moving every frame, passes it.
TEST_P(FrameCheckTest, NamesTheComponentOfTheFirstDifference)
{
    std::unique_ptr<Game> game = makePlainGame();
    World& world = *game->world();
    GetParam().build(world);
    CheckedView checked(std::move(game));
    GameView& view = checked.view;
    const QStringList& messages = checked.messages;
    ASSERT_TRUE(checked.show());
    for (int frame = 0; frame < 6; ++frame) {
        if (frame > 0 && GetParam().play)
            GetParam().play(world);
        view.advance(1.0 / 60.0, GameView::Paint::now);
        QCoreApplication::processEvents();
    }
    ASSERT_NE(view.frameCheck(), nullptr);
    EXPECT_GE(view.frameCheck()->framesChecked(), 2);
    if (!*GetParam().named) {
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
        return;
    }
    ASSERT_FALSE(messages.isEmpty()) << "the fault went unnoticed";
    EXPECT_EQ(messages.size(), view.frameCheck()->failures());
    EXPECT_TRUE(messages.first().contains(QLatin1String(GetParam().named))) << messages.first().toStdString();
    if (*GetParam().differs) {
        EXPECT_TRUE(messages.join(u'\n').contains(QLatin1String(GetParam().differs))) << messages.join(u'\n').toStdString();
    }
}

template<typename T>
T* firstOf(World& world)
{
    for (const auto& child : world.children()) {
        if (auto* found = dynamic_cast<T*>(child.get()))
            return found;
    }
    return nullptr;
}

INSTANTIATE_TEST_SUITE_P(Faults, FrameCheckTest,
    ::testing::Values(
        CheckCase { "undeclared_bounds", [](World& world) {
                       world.add(std::make_unique<UndeclaredPainter>());
                       world.add(std::make_unique<HonestBox>()); },
            nullptr, "UndeclaredPainter paints within (", "differ from the whole frame within (" },
        CheckCase { "past_its_box", [](World& world) { world.add(std::make_unique<OverflowingBox>()); }, nullptr,
            "OverflowingBox paints within (", "" },
        CheckCase { "unreported_move", [](World& world) {
                       world.add(std::make_unique<UnreportedMove>());
                       world.add(std::make_unique<HonestBox>()); },
            [](World& world) {
                UnreportedMove* mover = firstOf<UnreportedMove>(world);
                mover->shift = mover->shift > 0.0f ? 0.0f : 80.0f;
                // Something else changes, so the frame is painted at all.
                firstOf<HonestBox>(world)->moveRight();
            },
            "differ from the whole frame within (", "drawn there: (anonymous namespace)::UnreportedMove" },
        CheckCase { "honest", [](World& world) { world.add(std::make_unique<HonestBox>()); },
            [](World& world) { firstOf<HonestBox>(world)->moveRight(); }, "", "" }),
    [](const auto& info) { return std::string(info.param.name); });

// Every key sends its box a long way right, as a dig changes blocks away from the mole.
class KeyedGame : public Game {
public:
    KeyedGame()
        : Game(std::make_unique<CameraComponent>(Vector2 { 1920, 1050 }), std::make_unique<World>())
    {
    }
    HonestBox* keyed = nullptr;

    KeyEventResult onKeyEvent(const KeyEvent& event) override
    {
        if (event.kind != KeyEventKind::down)
            return KeyEventResult::ignored;
        keyed->setX(keyed->position().x + 400.0f);
        return KeyEventResult::handled;
    }
};

// In a real window a key can arrive after a frame's step and before that frame's paint event.
// What the key changed is painted with that paint: a paint event never shows the frame's changes
// without the key's (before, the key's box stayed where it was, drawn over by nothing, until the
// next frame).
TEST(FrameCheckInputTest, AKeyBetweenAFrameAndItsPaintIsPaintedWithIt)
{
    auto owned = std::make_unique<KeyedGame>();
    KeyedGame& game = *owned;
    auto ticking = std::make_unique<HonestBox>();
    HonestBox* ticker = ticking.get();
    auto keyedBox = std::make_unique<HonestBox>();
    keyedBox->setY(400.0f);
    game.keyed = keyedBox.get();
    game.world()->add(std::move(ticking));
    game.world()->add(std::move(keyedBox));
    CheckedView checked(std::move(owned));
    GameView& view = checked.view;
    const QStringList& messages = checked.messages;
    ASSERT_TRUE(checked.show(true));
    view.advance(1.0 / 60.0, GameView::Paint::now);
    PaintCounter paints;
    view.installEventFilter(&paints);
    for (int frame = 0; frame < 3; ++frame) {
        paints.regions.clear();
        ticker->moveRight();
        view.advance(1.0 / 60.0, GameView::Paint::later);
        QTest::keyClick(&view, Qt::Key_Down);
        QTest::qWait(30);
        // Without joining, the frame's paint would leave the key's change to a paint of its own.
        EXPECT_EQ(paints.regions.size(), 1u) << "frame " << frame;
    }
    // A frame after the last key, with nothing else changed, has nothing of the keys left to do.
    view.advance(1.0 / 60.0, GameView::Paint::now);
    EXPECT_GE(view.frameCheck()->framesChecked(), 4);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_FLOAT_EQ(game.keyed->position().x, 300.0f + 3 * 400.0f);
}

}
