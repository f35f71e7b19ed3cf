/*
 * Tests how TunnixCamera reacts to events on the shared EventBus: following a component's height,
 * returning to the origin, and adding or removing heads-up items. The fixture builds a frame with
 * a camera and a world, publishes events, and advances time by hand through updateTree or step, so
 * no real clock is involved. The later tests destroy the frame and check that subscriptions and
 * heads-up items go with it. The bus is one instance for the whole program, so anything left on it
 * would reach the tests that follow.
 */
#include "functions/event_bus.h"
#include "tunnix_frame.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

class Marker : public PositionComponent {
public:
    using PositionComponent::PositionComponent;

protected:
    void render(QPainter& painter) override { painter.fillRect(QRectF(0, 0, size().x, size().y), Qt::red); }
};

class TunnixCameraTest : public ::testing::Test {
protected:
    void SetUp() override { frame->processLifecycle(); }

    // The tests read the camera right after this call, so they rely on the bus delivering the
    // event before publish returns.
    void follow(float y)
    {
        mole.setY(y);
        EventBus::instance().publish(QStringLiteral("MoveCamera"), &mole);
    }

    std::unique_ptr<TunnixFrame> frame = std::make_unique<TunnixFrame>(std::make_unique<TunnixCamera>(), std::make_unique<TunnixWorld>());
    // The cast holds because the frame was built with a TunnixCamera. Members are initialised in
    // order of declaration, so frame must stay above this line, and the reference dangles once
    // frame is reset.
    TunnixCamera& camera = static_cast<TunnixCamera&>(*frame->camera());
    PositionComponent mole;
};

TEST_F(TunnixCameraTest, AComponentAtTheStartHeightDoesNotMoveTheCamera)
{
    // The destination is the component's y plus 320, so -320 gives 0, where the camera already is.
    follow(-320);
    EXPECT_EQ(camera.lastDestinationY, 0.0);
    EXPECT_FALSE(camera.isMoving());
}

TEST_F(TunnixCameraTest, FollowsTwoCellsBelowTheComponentAtAThousandPixelsASecond)
{
    follow(0);
    EXPECT_EQ(camera.lastDestinationY, 320.0);
    // At 1000 pixels a second, 0.1 s covers 100 of the 320 pixels. The next full second would
    // cover 1000, but the move ends at 320.
    camera.updateTree(0.1);
    EXPECT_FLOAT_EQ(camera.position().y, 100.0f);
    EXPECT_FLOAT_EQ(camera.position().x, 0.0f);
    camera.updateTree(1.0);
    EXPECT_FLOAT_EQ(camera.position().y, 320.0f);
}

TEST_F(TunnixCameraTest, TheSameHeightTwiceStartsOneMove)
{
    follow(480);
    // The destination 480 + 320 = 800 stays remembered although the camera is now elsewhere, so
    // the second event at 480 is ignored, while 481 gives 801 and starts a move.
    camera.moveTo({ 0, 0 }); // stop the move where it is
    follow(480);
    EXPECT_FALSE(camera.isMoving()) << "an event at the same height starts no second move";
    follow(481);
    EXPECT_TRUE(camera.isMoving());
}

TEST_F(TunnixCameraTest, SidewaysMovesNeverMoveTheCamera)
{
    follow(160);
    // The way to 160 + 320 = 480 takes 0.48 s, so the move is long over before the sideways event.
    camera.updateTree(5.0);
    mole.setX(-480);
    EventBus::instance().publish(QStringLiteral("MoveCamera"), &mole);
    EXPECT_FALSE(camera.isMoving());
    EXPECT_EQ(camera.position(), Vector2(0, 480));
}

TEST_F(TunnixCameraTest, NoComponentPutsTheCameraBackToTheOriginAtOnce)
{
    follow(5000);
    camera.updateTree(1.0);
    // No time passes between this event and the checks, so the camera must jump and not glide
    // back.
    EventBus::instance().publish(QStringLiteral("MoveCamera"));
    EXPECT_EQ(camera.position(), Vector2(0, 0));
    EXPECT_EQ(camera.lastDestinationY, 0.0);
    EXPECT_FALSE(camera.isMoving());
}

TEST_F(TunnixCameraTest, HeadsUpItemsStayInViewportCoordinatesWhereverTheCameraIs)
{
    auto marker = std::make_unique<Marker>(Vector2 { 0, 0 }, Vector2 { 100, 100 });
    auto* item = marker.get();
    EventBus::instance().publish(QStringLiteral("AddViewport"), handOver(std::move(marker)));
    camera.moveTo({ 0, 9000 });
    // A step of zero seconds attaches the item without moving time on.
    frame->step(0.0);
    ASSERT_EQ(item->parent(), &camera.viewport());

    QImage canvas(1920, 1050, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    frame->render(painter, QSizeF(1920, 1050));
    painter.end();
    // The canvas has the same size as the rendered area, so a unit is one pixel and the marker
    // covers 0 to 99 on both axes. Drawn in world coordinates it would be far out of sight with
    // the camera at y 9000.
    EXPECT_EQ(canvas.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(99, 99), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(101, 101), QColor(Qt::black));

    EventBus::instance().publish(QStringLiteral("RemvoeViewport"), static_cast<PositionComponent*>(item));
    frame->step(0.0);
    EXPECT_TRUE(camera.viewport().children().empty());
}

TEST_F(TunnixCameraTest, TakingTheGameDownWithdrawsTheCamerasSubscriptions)
{
    const auto& bus = EventBus::instance();
    EXPECT_EQ(bus.subscriberCount(QStringLiteral("AddViewport")), 1);
    // From here on the camera reference must not be used, while the bus lives on and can still be
    // asked.
    frame.reset();
    for (const char* topic : { "MoveCamera", "AddViewport", "RemvoeViewport", "MainMenu", "GamePage" })
        EXPECT_EQ(bus.subscriberCount(QString::fromLatin1(topic)), 0) << topic;
}

// A heads-up item that counts its onRemove calls and its destruction.
class HudProbe : public PositionComponent {
public:
    // The counters belong to the test and must outlive the probe, whose destructor writes to one
    // of them.
    HudProbe(int* removals, int* destructions)
        : m_removals(removals)
        , m_destructions(destructions) { }
    ~HudProbe() override { ++*m_destructions; }

protected:
    void onRemove() override { ++*m_removals; }

private:
    int* m_removals;
    int* m_destructions;
};

// The camera empties its heads-up layer in its own onRemove, while the engine walks that layer.
// A game screen with its mole keeps four items there and a result popup makes five, so taking
// the game down with a full layer is the normal way a window closes. Every item must go once,
// and the layer's list must never be read past its end (AddressSanitizer checks the vector).
TEST(TunnixCameraTeardownTest, TakingTheGameDownWithAFullHeadsUpLayerRemovesEveryItemOnce)
{
    for (int items : { 1, 2, 3, 4, 5, 8 }) {
        SCOPED_TRACE(items);
        int removals = 0;
        int destructions = 0;
        auto frame = std::make_unique<TunnixFrame>(std::make_unique<TunnixCamera>(), std::make_unique<TunnixWorld>());
        frame->step(0.0);
        for (int item = 0; item < items; ++item)
            EventBus::instance().publish(QStringLiteral("AddViewport"), handOver(std::make_unique<HudProbe>(&removals, &destructions)));
        frame->step(0.0);
        // Proves that the layer is full before the teardown; otherwise the counts below would say
        // nothing about it.
        ASSERT_EQ(frame->camera()->viewport().children().size(), size_t(items));

        frame.reset();
        EXPECT_EQ(removals, items);
        EXPECT_EQ(destructions, items);
    }
}

}
