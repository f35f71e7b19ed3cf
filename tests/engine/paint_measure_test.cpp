#include "engine/paint_measure.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

struct MeasureCase {
    const char* name;
    std::function<void(QPainter&)> paint;
    // Where it lands exactly; none where only the pixels can say (text, whose glyphs vary).
    std::optional<QRect> expected;
};

// Where painting lands on the measure is where it lands on a real image: checked against the
// pixels the same drawing leaves on one.
class PaintMeasureTest : public ::testing::TestWithParam<MeasureCase> { };

QRect pixelsTouched(const QImage& image)
{
    QRect touched;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() != 0)
                touched |= QRect(x, y, 1, 1);
        }
    }
    return touched;
}

TEST_P(PaintMeasureTest, NotesWherePaintingLands)
{
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    PaintMeasure measure(image);
    for (QPaintDevice* device : { static_cast<QPaintDevice*>(&measure), static_cast<QPaintDevice*>(&image) }) {
        QPainter painter(device);
        painter.translate(30, 20);
        painter.scale(2.0, 2.0);
        GetParam().paint(painter);
    }
    const QRect touched = pixelsTouched(image);
    if (GetParam().expected)
        EXPECT_EQ(measure.painted(), *GetParam().expected);
    else
        EXPECT_FALSE(touched.isEmpty());
    // The measure may be a little larger than the pixels (antialiasing, a glyph's empty edges),
    // never smaller: paint it misses would be paint the frame check cannot place.
    EXPECT_TRUE(touched.isEmpty() || measure.painted().contains(touched))
        << "measured " << measure.painted().x() << "," << measure.painted().y() << " " << measure.painted().width()
        << "x" << measure.painted().height();
}

QPixmap solid(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::green);
    return pixmap;
}

INSTANTIATE_TEST_SUITE_P(Drawings, PaintMeasureTest,
    ::testing::Values(MeasureCase { "pixmap", [](QPainter& p) { p.drawPixmap(QPointF(10, 5), solid(20, 10)); },
                          QRect(50, 30, 40, 20) },
        MeasureCase { "filled_rect", [](QPainter& p) { p.fillRect(QRectF(0, 0, 10, 10), Qt::red); },
            QRect(30, 20, 20, 20) },
        MeasureCase { "wide_line",
            [](QPainter& p) {
                p.setPen(QPen(Qt::blue, 4.0));
                p.drawLine(QPointF(0, 10), QPointF(50, 10));
            },
            QRect(26, 36, 108, 8) },
        MeasureCase { "clipped_pixmap",
            [](QPainter& p) {
                p.setClipRect(QRectF(0, 0, 15, 15));
                p.drawPixmap(QPointF(10, 5), solid(20, 10));
            },
            QRect(50, 30, 10, 20) },
        MeasureCase { "outline_without_pen_or_brush",
            [](QPainter& p) {
                p.setPen(Qt::NoPen);
                p.drawRect(QRectF(0, 0, 40, 40));
            },
            QRect() },
        MeasureCase { "text",
            [](QPainter& p) {
                p.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
                p.setPen(Qt::black);
                p.drawText(QPointF(0, 20), QStringLiteral("Hg"));
            },
            std::nullopt }),
    [](const auto& info) { return std::string(info.param.name); });

}
