/*
 * Checks how the camera maps between pane, viewport and world, how it travels, who receives a tap
 * and which pictures are drawn. The tap tests put probes into the world or the viewport, step the
 * game so that they join the tree, then press and release at canvas points; the probes write what
 * they receive to a shared log whose order is compared. The culling test instead counts the scaled
 * copies each sprite has made.
 */
#include "engine/rectangle_hitbox.h"
#include "engine/sprite_component.h"
#include "engine/tap_callbacks.h"
#include "support/recorder.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The smaller of the two ratios sets the scale: 1560 / 1920 = 0.8125 against 1080 / 1050, about
// 1.03. The height becomes 1050 * 0.8125 = 853.125, and the rest is split into equal bars above
// and below.
TEST(CameraComponentViewTest, ScalesTheViewUniformlyIntoThePaneAndCentresIt)
{
    CameraComponent camera({ 1920, 1050 });
    const QSizeF pane(1560, 1080);
    EXPECT_DOUBLE_EQ(camera.viewScale(pane), 0.8125);
    const QRectF view = camera.viewRect(pane);
    EXPECT_DOUBLE_EQ(view.left(), 0.0);
    EXPECT_DOUBLE_EQ(view.width(), 1560.0);
    EXPECT_DOUBLE_EQ(view.height(), 853.125);
    EXPECT_DOUBLE_EQ(view.top(), (1080 - 853.125) / 2);
    // A wide pane puts the bars at the sides instead.
    const QRectF wide = camera.viewRect(QSizeF(3000, 1050));
    // Here the height limits the scale to 1, leaving (3000 - 1920) / 2 = 540 on each side.
    EXPECT_DOUBLE_EQ(wide.left(), 540.0);
    EXPECT_DOUBLE_EQ(wide.width(), 1920.0);
}

TEST(CameraComponentViewTest, MapsPanePointsToViewportAndWorld)
{
    CameraComponent camera({ 1920, 1050 });
    const QSizeF pane(1560, 1080);
    const QPointF centre = camera.viewRect(pane).center();
    EXPECT_EQ(camera.canvasToViewport(centre, pane), QPointF(960, 525));
    EXPECT_EQ(camera.viewportToWorld({ 960, 525 }), QPointF(0, 0));
    camera.moveTo({ 0, 800 });
    // The camera's position is the world point at the middle of the view, so the top left corner
    // is (0 - 960, 800 - 525).
    EXPECT_EQ(camera.viewportToWorld({ 0, 0 }), QPointF(-960, 275));
}

TEST(CameraComponentMoveTest, TravelsAtItsSpeedAndAJumpCancelsTheMove)
{
    auto game = makePlainGame();
    CameraComponent& camera = *game->camera();
    game->step(0.0);
    camera.moveTo({ 0, 500 }, 1000.0);
    game->step(0.1);
    EXPECT_FLOAT_EQ(camera.position().y, 100.0f);
    game->step(0.3);
    EXPECT_FLOAT_EQ(camera.position().y, 400.0f);
    // At full speed this step would cover 300 and end at 700, so the move has to stop at its
    // target.
    game->step(0.3);
    EXPECT_FLOAT_EQ(camera.position().y, 500.0f) << "arrives without overshooting";
    EXPECT_FALSE(camera.isMoving());

    camera.moveTo({ 0, 2000 }, 1000.0);
    game->step(0.1);
    // Without a speed the camera jumps at once. If the old move were still alive, the one-second
    // step below would carry the camera away from 0 again.
    camera.moveTo({ 0, 0 });
    EXPECT_EQ(camera.position(), Vector2(0, 0));
    game->step(1.0);
    EXPECT_EQ(camera.position(), Vector2(0, 0));
}

// Logs each tap callback under the probe's name. The log is borrowed, so it has to outlive any
// call to the probe.
class TapProbe : public PositionComponent, public TapCallbacks {
public:
    TapProbe(std::vector<std::string>* log, std::string name, Vector2 position, Vector2 size)
        : PositionComponent(position, size)
        , m_log(log)
        , m_name(std::move(name))
    {
    }
    void onTapDown() override { m_log->push_back("down " + m_name); }
    void onTapUp() override { m_log->push_back("up " + m_name); }
    void onTapCancel() override { m_log->push_back("cancel " + m_name); }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

class CameraComponentTapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The canvas equals the view, so canvas points are viewport points.
        QImage canvas(1, 1, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&canvas);
        // The tap calls carry no canvas size, so a render has to supply it before the first press.
        // A one-pixel image is enough because the size is passed separately.
        game->render(painter, QSizeF(1920, 1050));
    }

    std::vector<std::string> log;
    std::unique_ptr<Game> game = makePlainGame();
};

TEST_F(CameraComponentTapTest, DownGoesToTheTopmostTappableAndUpOverItCompletesTheTap)
{
    // World (0,0) sits at viewport (960, 525).
    game->world()->add(std::make_unique<TapProbe>(&log, "low", Vector2 { -100, -100 }, Vector2 { 200, 200 }));
    // Canvas (1000, 560) is world (40, 35), which both probes cover; the one added later wins.
    // Canvas (900, 500) is world (-60, -25), which only "low" covers.
    game->world()->add(std::make_unique<TapProbe>(&log, "high", Vector2 { 0, 0 }, Vector2 { 200, 200 }));
    game->step(0.0);
    game->tapDown({ 1000, 560 });
    game->tapUp({ 1010, 570 });
    game->tapDown({ 900, 500 });
    game->tapUp({ 900, 500 });
    EXPECT_EQ(log, (std::vector<std::string> { "down high", "up high", "down low", "up low" }));
}

TEST_F(CameraComponentTapTest, ReleaseElsewhereCancelsAndAPressOutsideDoesNothing)
{
    game->world()->add(std::make_unique<TapProbe>(&log, "button", Vector2 { 0, 0 }, Vector2 { 100, 100 }));
    game->step(0.0);
    game->tapDown({ 1000, 560 });
    game->tapUp({ 100, 100 });
    // A press that starts on nothing claims no target, so releasing it over the button logs
    // neither an up nor a cancel.
    game->tapDown({ 100, 100 });
    game->tapUp({ 1000, 560 });
    EXPECT_EQ(log, (std::vector<std::string> { "down button", "cancel button" }));
}

TEST_F(CameraComponentTapTest, HeadsUpItemsAreHitInViewportCoordinatesBeforeTheWorld)
{
    // With the camera at y 5000 this probe fills the view exactly, so both it and the heads-up
    // probe lie under (50, 50), and the order of the search decides.
    game->world()->add(std::make_unique<TapProbe>(&log, "world", Vector2 { -960, 5000 - 525 }, Vector2 { 1920, 1050 }));
    auto* hud = game->camera()->viewport().add(std::make_unique<TapProbe>(&log, "hud", Vector2 { 0, 0 }, Vector2 { 100, 100 }));
    hud->add(std::make_unique<RectangleHitbox>());
    game->camera()->moveTo({ 0, 5000 });
    game->step(0.0);
    game->tapDown({ 50, 50 });
    game->tapUp({ 50, 50 });
    game->tapDown({ 500, 500 });
    game->tapCancel();
    EXPECT_EQ(log, (std::vector<std::string> { "down hud", "up hud", "down world", "cancel world" }));
}

// Until the next lifecycle step a removed component still stands in the tree; a new press there
// must not find it (a second release on a menu's start button would start a second game).
TEST_F(CameraComponentTapTest, AComponentOnItsWayOutTakesNoNewPress)
{
    game->world()->add(std::make_unique<TapProbe>(&log, "under", Vector2 { 0, 0 }, Vector2 { 100, 100 }));
    auto* top = game->world()->add(std::make_unique<TapProbe>(&log, "leaving", Vector2 { 0, 0 }, Vector2 { 100, 100 }));
    game->step(0.0);
    // No step follows before the press, so "leaving" is still a child and would be the topmost
    // hit.
    top->removeFromParent();
    game->tapDown({ 1000, 560 });
    game->tapUp({ 1000, 560 });
    EXPECT_EQ(log, (std::vector<std::string> { "down under", "up under" }));
}

TEST_F(CameraComponentTapTest, AComponentRemovedDuringAPressGetsNoMoreCalls)
{
    auto* probe = game->world()->add(std::make_unique<TapProbe>(&log, "gone", Vector2 { 0, 0 }, Vector2 { 100, 100 }));
    game->step(0.0);
    game->tapDown({ 1000, 560 });
    probe->removeFromParent();
    // This step carries out the removal in the middle of the press, so probe must not be used
    // afterwards. The release finds no target left, and no cancel is sent either.
    game->step(0.0);
    game->tapUp({ 1000, 560 });
    EXPECT_EQ(log, (std::vector<std::string> { "down gone" }));
}

// The camera culls what the frame cannot show: a picture far outside its view, or outside the
// part of the pane being repainted, gets no copy made and costs nothing.
TEST(CameraComponentCullingTest, PicturesOutsideTheViewOrTheRepaintedPartAreNotCopied)
{
    auto game = makePlainGame();
    QImage red(100, 100, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    // Each picture needs its own Sprite because the copies are counted per Sprite; a shared one
    // would mix the three results.
    auto inView = std::make_shared<const Sprite>(QStringLiteral("near.png"), red);
    auto farAway = std::make_shared<const Sprite>(QStringLiteral("far.png"), red);
    auto inHeadsUp = std::make_shared<const Sprite>(QStringLiteral("badge.png"), red);
    game->world()->add(std::make_unique<SpriteComponent>(inView, Vector2 { 0, 0 }));
    game->world()->add(std::make_unique<SpriteComponent>(farAway, Vector2 { 0, 5000 }));
    game->camera()->viewport().add(std::make_unique<SpriteComponent>(inHeadsUp, Vector2 { 1700, 20 }));
    game->step(0.0);

    const QSizeF canvas(960, 525); // the view at half size
    QImage picture(canvas.toSize(), QImage::Format_RGB32);
    {
        // Only the top left quarter is repainted: the badge (top right) is left alone too.
        QPainter painter(&picture);
        // The world's centre lands at (480, 262.5), just past this rectangle, and the badge starts
        // at x 850.
        game->render(painter, canvas, QRect(0, 0, 480, 262));
    }
    EXPECT_EQ(inView->scaledCopies(), 0u) << "the world's centre lies outside the repainted quarter";
    EXPECT_EQ(farAway->scaledCopies(), 0u);
    EXPECT_EQ(inHeadsUp->scaledCopies(), 0u);
    {
        QPainter painter(&picture);
        game->render(painter, canvas);
    }
    EXPECT_EQ(inView->scaledCopies(), 1u);
    EXPECT_EQ(inHeadsUp->scaledCopies(), 1u);
    EXPECT_EQ(farAway->scaledCopies(), 0u) << "4,500 pixels below the view";
    // At half size the 100-pixel square covers 50 pixels from the canvas centre, so this samples
    // its middle.
    EXPECT_EQ(picture.pixelColor(480 + 25, 262 + 25), QColor(Qt::red));
}

}
