#include "engine/pixmap_drawing.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Draws a 40 x 20 picture at (10, 10) of itself, scaled by 2 in its own painter, through
// drawScaledPixmap; the picture is solid red at whatever pixel size is asked for.
class PictureWidget : public QWidget {
public:
    PictureWidget() { resize(200, 100); }

    QSize askedPixels;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.scale(2.0, 2.0);
        drawScaledPixmap(painter, QRectF(10, 10, 40, 20), 1.0, {}, [this](QSize pixels) -> const QPixmap& {
            askedPixels = pixels;
            m_pixmap = QPixmap(pixels);
            m_pixmap.fill(Qt::red);
            return m_pixmap;
        });
    }

private:
    QPixmap m_pixmap;
};

// The bounding box of the red pixels.
QRect redArea(const QImage& image)
{
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == QColor(Qt::red))
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

// A widget drawn by QWidget::render into a painter that is itself scaled, the way a graphics
// scene draws a widget it shows scaled: the picture is copied once at its final pixel size and
// lands where the two scales together put it.
TEST(PixmapDrawingTest, AWidgetRenderedThroughAScaledPainterLandsWhereBothScalesPutIt)
{
    PictureWidget widget;
    for (const double outer : { 1.0, 0.5, 0.75 }) {
        QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.scale(outer, outer);
        widget.render(&painter, {}, {}, QWidget::RenderFlags());
        painter.end();
        const double scale = 2.0 * outer;
        EXPECT_EQ(widget.askedPixels, QSize(int(40 * scale), int(20 * scale))) << outer;
        EXPECT_EQ(redArea(image), QRect(int(10 * scale), int(10 * scale), int(40 * scale), int(20 * scale))) << outer;
    }
}

// Culling: a picture wholly outside the device clip is neither copied nor drawn; one that
// touches it is drawn whole (the painter's own clip cuts it); an empty clip culls nothing.
TEST(PixmapDrawingTest, APictureOutsideTheClipIsNeitherCopiedNorDrawn)
{
    const struct Case {
        const char* name;
        QRectF clip;
        bool drawn;
    } cases[] = {
        { "wholly outside", { 100, 0, 100, 100 }, false },
        { "touching it", { 45, 0, 100, 100 }, true },
        { "no clip", {}, true },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        QImage canvas(200, 100, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        int copies = 0;
        QPixmap red;
        drawScaledPixmap(painter, QRectF(10, 10, 40, 20), 1.0, row.clip, [&](QSize pixels) -> const QPixmap& {
            ++copies;
            red = QPixmap(pixels);
            red.fill(Qt::red);
            return red;
        });
        painter.end();
        EXPECT_EQ(copies, row.drawn ? 1 : 0);
        EXPECT_EQ(redArea(canvas), row.drawn ? QRect(10, 10, 40, 20) : QRect());
    }
}

}
