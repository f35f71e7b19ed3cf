/*
 * Draws a sprite either from one whole pixmap or, when its picture is packed, from bands unpacked
 * on demand. render() chooses the path and hands the drawing code callbacks; band() serves them
 * from a small cache that lives as long as the sprite stays the same.
 */
#include "engine/sprite_component.h"

#include "engine/game.h"
#include "engine/pixmap_drawing.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

SpriteComponent::SpriteComponent(SpritePtr sprite, Vector2 position, Vector2 size, Vector2 anchor)
    : PositionComponent(position, size, anchor)
{
    setSprite(std::move(sprite));
}

void SpriteComponent::setSprite(SpritePtr sprite)
{
    if (sprite == m_sprite)
        return;
    m_sprite = std::move(sprite);
    // Bands are found by index alone, so those of the old sprite would otherwise be drawn for the
    // new one.
    m_bands.clear();
    markChanged();
    if (m_sprite && size() == Vector2 {})
        setSize({ float(m_sprite->imageSize().width()), float(m_sprite->imageSize().height()) });
}

void SpriteComponent::render(QPainter& painter)
{
    if (!m_sprite || m_sprite->isNull())
        return;
    const QRectF clip = game() ? game()->deviceClip() : QRectF();
    const auto whole = [this](QSize pixels) -> const QPixmap& { return m_sprite->pixmapAt(pixels); };
    const PackedPicture* packed = m_sprite->packed();
    if (!packed) {
        drawScaledPixmap(painter, QRectF(0, 0, size().x, size().y), opacity(), clip, whole);
        return;
    }
    const QPaintDevice* device = painter.device();
    const double screenRows = device ? device->height() * device->devicePixelRatioF() : 0.0;
    // With 1080 screen rows and bands of 100 rows, say, this is 11 + 2 = 13.
    const size_t keep = size_t(std::ceil(screenRows / PackedPicture::bandRows)) + 2;
    drawPackedPicture(
        painter, QRectF(0, 0, size().x, size().y), opacity(), clip, *packed,
        [this, keep](int index) -> const QImage& { return band(index, keep); }, whole);
}

const QImage& SpriteComponent::band(int index, size_t keep)
{
    const auto found = std::find_if(m_bands.begin(), m_bands.end(), [index](const UnpackedBand& band) { return band.index == index; });
    if (found != m_bands.end()) {
        // Moves the band to the end, keeping the list in order of use. The returned reference
        // holds only until the next call, which may shift or reallocate the list.
        std::rotate(found, found + 1, m_bands.end());
    } else {
        // The band drawn longest ago makes room.
        if (m_bands.size() >= keep && !m_bands.empty())
            m_bands.erase(m_bands.begin());
        m_bands.push_back({ index, m_sprite->packed()->unpack(index) });
    }
    return m_bands.back().pixels;
}
