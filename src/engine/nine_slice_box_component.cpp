/*
 * Draws a stretchable box by composing the nine tiles once per device size and reusing the result.
 * render() hands pixmapAt() to drawScaledPixmap(), which asks for the size it needs;
 * composeNineSlice() does the cutting.
 */
#include "engine/nine_slice_box_component.h"

#include "engine/game.h"
#include "engine/pixmap_drawing.h"

#include <QPainter>

// The division drops the remainder: an image 50 wide gives tiles of 16, and the last column takes
// the remaining 18.
NineSliceBoxComponent::NineSliceBoxComponent(SpritePtr sprite, Vector2 size, Vector2 position, Vector2 anchor)
    : PositionComponent(position, size, anchor)
    , m_sprite(std::move(sprite))
    , m_tile(m_sprite ? m_sprite->imageSize().width() / 3 : 0)
{
}

void NineSliceBoxComponent::render(QPainter& painter)
{
    if (!m_sprite || m_sprite->isNull() || m_tile <= 0)
        return;
    const QRectF clip = game() ? game()->deviceClip() : QRectF();
    drawScaledPixmap(painter, QRectF(0, 0, size().x, size().y), opacity(), clip,
        [this](QSize pixels) -> const QPixmap& { return pixmapAt(pixels); });
}

// Holds one size, so alternating sizes compose every time. The sprite must keep its original, as
// image() is null otherwise. The scale comes from the width alone: 300 device pixels for a box 150
// wide give 2.
const QPixmap& NineSliceBoxComponent::pixmapAt(QSize pixels)
{
    if (pixels != m_cachedPixels) {
        const double scale = size().x > 0 ? pixels.width() / double(size().x) : 1.0;
        m_cached = QPixmap::fromImage(composeNineSlice(m_sprite->image(), m_tile, pixels, scale));
        m_cachedPixels = pixels;
    }
    return m_cached;
}

QImage composeNineSlice(const QImage& source, int tile, QSize pixels, double scale)
{
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int sourceX[4] = { 0, tile, 2 * tile, source.width() };
    const int sourceY[4] = { 0, tile, 2 * tile, source.height() };
    // Corners keep their size (at this scale), unless the box is too small for two of them.
    const double corner = std::min({ tile * scale, pixels.width() / 2.0, pixels.height() / 2.0 });
    const double targetX[4] = { 0, corner, pixels.width() - corner, double(pixels.width()) };
    const double targetY[4] = { 0, corner, pixels.height() - corner, double(pixels.height()) };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF target(QPointF(targetX[column], targetY[row]), QPointF(targetX[column + 1], targetY[row + 1]));
            const QRectF from(QPointF(sourceX[column], sourceY[row]), QPointF(sourceX[column + 1], sourceY[row + 1]));
            // With tiles of 16 at scale 2, a box 40 x 100 pixels caps the corner at 20; the middle
            // column then runs from 20 to 20 and is skipped.
            if (!target.isEmpty() && !from.isEmpty())
                painter.drawImage(target, source, from);
        }
    }
    return out;
}
