/*
 * Lays out a text with its shadows and paints it into a pixmap of a requested pixel size. The
 * constructor measures the text and the margins its shadows need; paintAt() then draws each
 * blurred shadow and the text on top, and pixmapAt() keeps the latest result.
 */
#include "engine/text_picture.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// The blur sigma that a shadow's blur radius stands for (the usual radius-to-sigma rule).
double sigmaForRadius(double radius)
{
    return radius > 0.0 ? radius * 0.57735 + 0.5 : 0.0;
}

// Box blur with a running sum, so the cost per pixel does not grow with the radius. Pixels beyond
// the ends count as transparent but still divide the sum: with radius 1, the values 0, 90, 0
// become 30, 30, 30. The scratch copy is needed because the line is overwritten while old values
// must still be subtracted.
void boxBlurLine(QRgb* line, int count, int stride, int radius, std::vector<QRgb>& scratch)
{
    scratch.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        scratch[size_t(i)] = line[i * stride];
    const int window = 2 * radius + 1;
    int sums[4] = { 0, 0, 0, 0 };
    auto addPixel = [&](int index, int sign) {
        if (index < 0 || index >= count)
            return;
        const QRgb pixel = scratch[size_t(index)];
        sums[0] += sign * qAlpha(pixel);
        sums[1] += sign * qRed(pixel);
        sums[2] += sign * qGreen(pixel);
        sums[3] += sign * qBlue(pixel);
    };
    for (int i = -radius; i < radius; ++i)
        addPixel(i, 1);
    for (int i = 0; i < count; ++i) {
        addPixel(i + radius, 1);
        line[i * stride] = qRgba(sums[1] / window, sums[2] / window, sums[3] / window, sums[0] / window);
        addPixel(i - radius, -1);
    }
}

}

void blurImage(QImage& image, double sigma)
{
    if (sigma <= 0.0 || image.isNull())
        return;
    Q_ASSERT(image.format() == QImage::Format_ARGB32_Premultiplied);
    // Three box passes of this radius approximate the Gaussian.
    const int radius = std::max(1, int(std::lround(std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0) / 2.0)));
    std::vector<QRgb> scratch;
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    const int width = image.width();
    const int height = image.height();
    // Counted in pixels and taken from the row's byte length, which may include padding.
    const int stride = int(image.bytesPerLine() / 4);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y)
            boxBlurLine(bits + y * stride, width, 1, radius, scratch);
        for (int x = 0; x < width; ++x)
            boxBlurLine(bits + x, height, stride, radius, scratch);
    }
}

TextPicture::TextPicture(QString text, TextStyle style)
    : m_text(std::move(text))
    , m_style(std::move(style))
    , m_font(m_style.font())
{
    const QFontMetricsF metrics(m_font);
    m_ascent = metrics.ascent();
    m_size = QSizeF(metrics.horizontalAdvance(m_text), metrics.height());
    for (const TextShadow& shadow : m_style.shadows) {
        // Room for three sigmas and a spare unit. Blur radius 10 gives sigma 6.27 and spread 20;
        // an offset of 4 downwards then needs 16 above and 24 below.
        const double spread = std::ceil(3.0 * sigmaForRadius(shadow.blurRadius)) + 1.0;
        m_margins.setLeft(std::max(m_margins.left(), spread - shadow.offset.x()));
        m_margins.setTop(std::max(m_margins.top(), spread - shadow.offset.y()));
        m_margins.setRight(std::max(m_margins.right(), spread + shadow.offset.x()));
        m_margins.setBottom(std::max(m_margins.bottom(), spread + shadow.offset.y()));
    }
}

QRectF TextPicture::pictureRect() const
{
    return QRectF(QPointF(), m_size).marginsAdded(m_margins);
}

const QPixmap& TextPicture::pixmapAt(QSize pixels) const
{
    // Only one size is kept, so alternating between two sizes repaints and blurs on each call.
    if (pixels != m_cachedPixels) {
        m_cached = QPixmap::fromImage(paintAt(pixels));
        m_cachedPixels = pixels;
    }
    return m_cached;
}

QImage TextPicture::paintAt(QSize pixels) const
{
    const QRectF area = pictureRect();
    const double scaleX = pixels.width() / area.width();
    const double scaleY = pixels.height() / area.height();
    auto paintText = [&](QImage& target, const QColor& color, QPointF offset) {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(scaleX, scaleY);
        // The area starts at minus the margins, so this brings its corner to pixel 0 and leaves
        // the shadows room.
        painter.translate(-area.topLeft() + offset);
        painter.setFont(m_font);
        painter.setPen(color);
        painter.drawText(QPointF(0, m_ascent), m_text);
    };

    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    for (const TextShadow& shadow : m_style.shadows) {
        // A layer of its own keeps the blur from smearing the shadows already painted.
        QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        paintText(layer, shadow.color, shadow.offset);
        // Sigma is in layout units, the layer in pixels: at scale 2, 6.27 becomes 12.55.
        blurImage(layer, sigmaForRadius(shadow.blurRadius) * scaleX);
        // The temporary painter ends with this statement, freeing the picture for the next
        // painter.
        QPainter(&picture).drawImage(0, 0, layer);
    }
    paintText(picture, m_style.color, {});
    return picture;
}
