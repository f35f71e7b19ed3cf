/*
 * Checks which part of the canvas a game asks to have repainted after each kind of change. Every
 * test runs frames through one helper that steps the game, takes the changed region and draws, so
 * the region returned covers what happened since the previous frame. Expected rectangles are
 * mapped through the camera and rounded to pixels by ChangedRegion::cover before they are compared
 * exactly.
 */
#include "engine/focus_node.h"
#include "engine/game_view.h"
#include "engine/opacity_effect.h"
#include "engine/sprite_component.h"
#include "support/recorder.h"
#include "support/test_support.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A game on a canvas, framed the way the view frames it: step, take what changed, draw.
class ChangedRegionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sprite = game->world()->add(std::make_unique<SpriteComponent>(squarePicture(), Vector2 { 100, 50 }));
        badge = game->camera()->viewport().add(std::make_unique<SpriteComponent>(squarePicture(), Vector2 { 10, 20 }));
    }

    QRegion frame(double dt = 1.0 / 60.0)
    {
        // The step comes first so that queued adds, removals and effects are already applied when
        // the region is taken.
        game->step(dt);
        const QRegion changed = game->takeChangedRegion(canvas);
        QImage picture(canvas.toSize(), QImage::Format_RGB32);
        QPainter painter(&picture);
        game->render(painter, canvas, changed.boundingRect());
        return changed;
    }

    // Where a world rectangle lands on the canvas while the camera stands at the origin.
    QRect onCanvas(QRectF world) const
    {
        // Edges rarely fall on whole pixels: at scale 0.8125 the sprite's corner (100, 50) lands
        // at (861.25, 580.625).
        return ChangedRegion::cover(game->camera()->worldTransform(canvas).mapRect(world));
    }

    std::unique_ptr<Game> game = makePlainGame();
    QSizeF canvas { 1560, 1080 };
    // Both pointers only observe components owned by the game. Once a removal has been carried out
    // by a frame, the pointer must not be used.
    SpriteComponent* sprite = nullptr;
    SpriteComponent* badge = nullptr;
};

TEST_F(ChangedRegionTest, TheFirstFrameIsWholeAndAStillGameRepaintsNothing)
{
    // The first region includes the bars around the view, not just the view itself.
    EXPECT_EQ(frame(), QRegion(0, 0, 1560, 1080));
    for (int index = 0; index < 100; ++index)
        ASSERT_TRUE(frame().isEmpty()) << "frame " << index;
    // Writing what a component already has is no change.
    sprite->setPosition({ 100, 50 });
    sprite->setOpacity(1.0);
    sprite->setSprite(sprite->sprite());
    EXPECT_TRUE(frame().isEmpty());
}

TEST_F(ChangedRegionTest, AMoveRepaintsWhereTheComponentWasAndWhereItIsNow)
{
    // The first frame reports the whole canvas, which would hide any smaller change, so it is used
    // up before the change under test.
    frame();
    const QRect before = onCanvas({ 100, 50, 100, 100 });
    sprite->setPosition({ 400, 50 });
    const QRegion changed = frame();
    const QRect after = onCanvas({ 400, 50, 100, 100 });
    // The two places lie about 244 pixels apart and are about 81 wide, so equality also shows that
    // the gap between them is left alone.
    EXPECT_EQ(changed, QRegion(before) + QRegion(after));
    EXPECT_TRUE(frame().isEmpty());
}

TEST_F(ChangedRegionTest, OpacityPictureAndPriorityRepaintOnlyTheComponent)
{
    frame();
    const QRegion square(onCanvas({ 100, 50, 100, 100 }));
    sprite->setOpacity(0.5);
    EXPECT_EQ(frame(), square);
    sprite->setSprite(squarePicture());
    EXPECT_EQ(frame(), square);
    sprite->setPriority(7);
    EXPECT_EQ(frame(), square);
}

TEST_F(ChangedRegionTest, AChangedParentTakesItsChildrenAlong)
{
    auto* holder = game->world()->add(std::make_unique<PositionComponent>(Vector2 { -300, -300 }));
    auto* child = holder->add(std::make_unique<SpriteComponent>(squarePicture(), Vector2 { 20, 20 }));
    frame();
    holder->setPosition({ -200, -300 });
    (void)child;
    // The child sits at the parent's position plus (20, 20): x goes from -280 to -180 although
    // only the parent was written to.
    EXPECT_EQ(frame(), QRegion(onCanvas({ -280, -280, 100, 100 })) + QRegion(onCanvas({ -180, -280, 100, 100 })));
}

TEST_F(ChangedRegionTest, HeadsUpItemsAreInViewCoordinatesAndStayPutWhenTheCameraMoves)
{
    frame();
    badge->setOpacity(0.25);
    const QRect badgeOnCanvas = ChangedRegion::cover(game->camera()->viewTransform(canvas).mapRect(QRectF(10, 20, 100, 100)));
    EXPECT_EQ(frame(), QRegion(badgeOnCanvas));

    const QRect view = ChangedRegion::cover(game->camera()->viewRect(canvas));
    game->camera()->moveTo({ 0, 300 }, 1000.0);
    // The bars above and below stay out of the region. The intersection trims anything that
    // rounding pushes past the canvas.
    EXPECT_EQ(frame(), QRegion(view & QRect(0, 0, 1560, 1080))) << "a camera move repaints the whole view";
    frame(1.0);
    EXPECT_TRUE(frame().isEmpty()) << "the camera has arrived";
}

TEST_F(ChangedRegionTest, ARemovedComponentLeavesItsPlaceToBeRepaintedAndAnAddedOneItsOwn)
{
    frame();
    sprite->removeFromParent();
    // The place must be remembered past the removal, since the component is no longer there to be
    // asked.
    EXPECT_EQ(frame(), QRegion(onCanvas({ 100, 50, 100, 100 })));
    game->world()->add(std::make_unique<SpriteComponent>(squarePicture(), Vector2 { -500, 0 }));
    EXPECT_EQ(frame(), QRegion(onCanvas({ -500, 0, 100, 100 })));
    EXPECT_TRUE(frame().isEmpty());
}

TEST_F(ChangedRegionTest, AFadeRepaintsEveryFrameUntilItEnds)
{
    frame();
    sprite->add(OpacityEffect::to(0.0, 0.5));
    const QRegion square(onCanvas({ 100, 50, 100, 100 }));
    int repainted = 0;
    // Sixty frames run far past the half-second fade, so a finished effect that kept reporting
    // changes would raise the count. Only frames whose region is exactly the square are counted.
    for (int index = 0; index < 60; ++index)
        repainted += frame(0.1) == square;
    EXPECT_EQ(repainted, 5) << "five frames of 0.1 s change the opacity; the finished effect changes nothing";
    EXPECT_DOUBLE_EQ(sprite->opacity(), 0.0);
}

}
