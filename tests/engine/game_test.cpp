#include "engine/game.h"
#include "engine/nine_slice_box_component.h"
#include "engine/sprite_component.h"
#include "engine/text_component.h"
#include "support/qt_printers.h"
#include "support/recorder.h"
#include "support/test_support.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A screen of twice the density (a laptop at 200 %) shows the frame a plain canvas shows at
// twice the size: every picture where and as large as there, in the world and on the heads-up
// layer alike, with the whole frame or only a part of it repainted.
TEST(GameTest, ADenserScreenShowsTheFrameOfAPlainCanvasWithItsPixels)
{
    auto game = makePlainGame();
    QImage patch(30, 30, QImage::Format_ARGB32_Premultiplied);
    patch.fill(Qt::blue);
    QPainter(&patch).fillRect(10, 10, 10, 10, Qt::yellow);
    game->world()->add(std::make_unique<SpriteComponent>(squarePicture(), Vector2 { -300, -200 }));
    game->world()->add(std::make_unique<NineSliceBoxComponent>(
        std::make_shared<const Sprite>(QStringLiteral("patch.png"), patch), Vector2 { 400, 120 }, Vector2 { 100, 50 }));
    game->camera()->viewport().add(std::make_unique<SpriteComponent>(squarePicture(), Vector2 { 1700, 30 }));
    game->step(0.0);

    const QSizeF canvas(960, 525);
    for (const QRect& part : { QRect(), QRect(400, 200, 300, 200) }) {
        SCOPED_TRACE(part.isEmpty() ? "whole frame" : "part of it");
        QImage plain(1920, 1050, QImage::Format_RGB32);
        plain.fill(Qt::black);
        {
            QPainter painter(&plain);
            painter.scale(2.0, 2.0);
            if (!part.isEmpty())
                painter.setClipRect(part);
            game->render(painter, canvas, part);
        }
        QImage dense(1920, 1050, QImage::Format_RGB32);
        dense.setDevicePixelRatio(2.0);
        dense.fill(Qt::black);
        {
            QPainter painter(&dense);
            if (!part.isEmpty())
                painter.setClipRect(part);
            game->render(painter, canvas, part);
        }
        dense.setDevicePixelRatio(1.0);
        EXPECT_EQ(dense, plain);
        if (part.isEmpty()) {
            EXPECT_EQ(dense.pixelColor(1920 / 2 - 300 + 50, 1050 / 2 - 200 + 50), QColor(Qt::red));
        }
    }
}

}
