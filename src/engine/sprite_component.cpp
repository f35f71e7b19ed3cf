#include "engine/sprite_component.h"

#include "engine/game.h"
#include "engine/pixmap_drawing.h"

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
    markChanged();
    if (m_sprite && size() == Vector2 {})
        setSize({ float(m_sprite->imageSize().width()), float(m_sprite->imageSize().height()) });
}

void SpriteComponent::render(QPainter& painter)
{
    if (!m_sprite || m_sprite->isNull())
        return;
    const QRectF clip = game() ? game()->deviceClip() : QRectF();
    drawScaledPixmap(painter, QRectF(0, 0, size().x, size().y), opacity(), clip,
        [this](QSize pixels) -> const QPixmap& { return m_sprite->pixmapAt(pixels); });
}
