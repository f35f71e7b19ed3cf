#include "engine/nine_slice_box_component.h"
#include "support/qt_printers.h"
#include "support/recorder.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A 30 x 30 source of nine 10 x 10 tiles, each its own colour, so every part of a composed box
// tells which tile it came from.
const QColor tileColors[3][3] = {
    { Qt::red, Qt::green, Qt::blue },
    { Qt::cyan, Qt::magenta, Qt::yellow },
    { Qt::white, Qt::darkRed, Qt::darkGreen },
};

QImage ninePatch()
{
    QImage source(30, 30, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&source);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            painter.fillRect(column * 10, row * 10, 10, 10, tileColors[row][column]);
    }
    return source;
}

// Corners keep their size at the box's scale, edges stretch along their own axis, the centre
// along both; a box too small for two corners shares it out between them.
TEST(NineSliceBoxComponentTest, CornersKeepTheirSizeEdgesAndCentreStretch)
{
    const struct Case {
        const char* name;
        QSize pixels;
        double scale;
        double corner; // the expected corner size in pixels
    } cases[] = {
        { "wide box", { 200, 60 }, 1.0, 10 },
        { "drawn at twice the size", { 400, 120 }, 2.0, 20 },
        { "too small for two corners", { 12, 12 }, 1.0, 6 },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const QImage box = composeNineSlice(ninePatch(), 10, row.pixels, row.scale);
        ASSERT_EQ(box.size(), row.pixels);
        const int w = row.pixels.width();
        const int h = row.pixels.height();
        const int c = int(row.corner);
        // Sample the middle of each of the nine target areas.
        const int xs[3] = { c / 2, w / 2, w - 1 - c / 2 };
        const int ys[3] = { c / 2, h / 2, h - 1 - c / 2 };
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < 3; ++k) {
                if (c * 2 >= w && k == 1)
                    continue; // no middle column left
                if (c * 2 >= h && r == 1)
                    continue;
                EXPECT_EQ(box.pixelColor(xs[k], ys[r]), tileColors[r][k]) << "tile " << r << "," << k;
            }
        }
        // The corner ends where it should: one pixel further is the edge tile.
        if (c * 2 < w) {
            EXPECT_EQ(box.pixelColor(c - 1, 0), tileColors[0][0]);
            EXPECT_EQ(box.pixelColor(c + 1, 0), tileColors[0][1]);
        }
    }
}

// The component draws the composed box from its cache: the same box again, and recomposed when
// the view's scale changes, never the stale copy.
TEST(NineSliceBoxComponentTest, DrawsTheBoxAtTheViewsScaleAndRecomposesWhenTheScaleChanges)
{
    auto sprite = std::make_shared<const Sprite>(QStringLiteral("nine.png"), ninePatch());
    NineSliceBoxComponent box(sprite, { 100, 40 });
    for (const double scale : { 1.0, 2.0, 1.0, 0.5 }) {
        SCOPED_TRACE(scale);
        QImage canvas(220, 100, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        painter.scale(scale, scale);
        box.renderTree(painter);
        painter.end();
        const int corner = int(10 * scale);
        EXPECT_EQ(canvas.pixelColor(corner / 2, corner / 2), tileColors[0][0]);
        EXPECT_EQ(canvas.pixelColor(int(100 * scale) - 1 - corner / 2, corner / 2), tileColors[0][2]);
        EXPECT_EQ(canvas.pixelColor(int(50 * scale), int(20 * scale)), tileColors[1][1]);
        // Nothing is drawn past the box.
        EXPECT_EQ(canvas.pixelColor(int(100 * scale) + 1, int(20 * scale)), QColor(Qt::black));
    }
}

// On a screen of twice the density the box covers twice the pixels, exactly as it does on a
// plain canvas drawn at twice the scale, whichever of the two was drawn first.
TEST(NineSliceBoxComponentTest, ADenserScreenShowsTheBoxAsAPlainCanvasAtTwiceTheScale)
{
    auto sprite = std::make_shared<const Sprite>(QStringLiteral("nine.png"), ninePatch());
    for (const bool denseFirst : { true, false }) {
        SCOPED_TRACE(denseFirst ? "dense first" : "plain first");
        NineSliceBoxComponent box(sprite, { 100, 40 });
        QImage plain(300, 120, QImage::Format_ARGB32_Premultiplied);
        plain.fill(Qt::black);
        QImage dense(300, 120, QImage::Format_ARGB32_Premultiplied);
        dense.setDevicePixelRatio(2.0);
        dense.fill(Qt::black);
        auto drawPlain = [&] {
            QPainter painter(&plain);
            painter.scale(2.0, 2.0);
            box.renderTree(painter);
        };
        auto drawDense = [&] {
            QPainter painter(&dense);
            box.renderTree(painter);
        };
        if (denseFirst) {
            drawDense();
            drawPlain();
        } else {
            drawPlain();
            drawDense();
        }
        EXPECT_EQ(dense.pixelColor(199, 79), tileColors[2][2]);
        EXPECT_EQ(dense.pixelColor(201, 40), QColor(Qt::black));
        dense.setDevicePixelRatio(1.0);
        EXPECT_EQ(dense, plain);
    }
}

}
