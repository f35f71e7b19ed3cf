#include "engine/focus_node.h"
#include "engine/game_view.h"
#include "engine/opacity_effect.h"
#include "engine/sprite_component.h"
#include "support/paint_counter.h"
#include "support/recorder.h"
#include "support/test_support.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The view itself: a still game costs no paint event at all, yet after-frame work still runs
// once a frame; a change paints just its region.
TEST(GameViewTest, AStillGamePaintsNothingButEveryFrameIsAnnounced)
{
    std::unique_ptr<Game> game = makePlainGame();
    auto* sprite = game->world()->add(std::make_unique<SpriteComponent>(squarePicture(), Vector2 { 0, 0 }));
    FocusNode focus;
    GameView view(std::move(game), focus);
    view.setLoopRunning(false);
    view.resize(960, 525);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    int announced = 0;
    QObject::connect(&view, &GameView::framePainted, [&announced] { ++announced; });
    view.advance(0.0);
    QCoreApplication::processEvents();

    PaintCounter paints;
    view.installEventFilter(&paints);
    announced = 0;
    for (int index = 0; index < 30; ++index) {
        view.advance(1.0 / 60.0);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(paints.regions.empty());
    EXPECT_EQ(announced, 30);

    sprite->setOpacity(0.5);
    view.advance(1.0 / 60.0);
    QCoreApplication::processEvents();
    ASSERT_EQ(paints.regions.size(), 1u);
    EXPECT_EQ(paints.regions.front(), QRegion(ChangedRegion::cover(QRectF(480, 262.5, 50, 50))));
    EXPECT_EQ(announced, 31);
}

// Where the game draws nothing the view shows its pane colour: black unless its owner chose one,
// on screen and in a whole frame painted elsewhere alike.
TEST(GameViewTest, ThePaneColourIsTheOwnersChoiceAndBlackWithoutOne)
{
    FocusNode focus;
    GameView view(makePlainGame(), focus);
    view.setLoopRunning(false);
    view.resize(192, 105);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (const QColor& color : { QColor(Qt::black), QColor(42, 26, 18) }) {
        if (color != Qt::black)
            view.setPaneColor(color);
        EXPECT_EQ(view.paneColor(), color);
        view.repaint();
        EXPECT_EQ(view.grab().toImage().pixelColor(96, 52), color);
        QImage frame(view.size(), QImage::Format_RGB32);
        frame.fill(Qt::white);
        QPainter painter(&frame);
        view.paintFrame(painter, view.size());
        painter.end();
        EXPECT_EQ(frame.pixelColor(5, 100), color);
    }
}

} // namespace
