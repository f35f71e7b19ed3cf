#pragma once

#include "engine/images.h"
#include "engine/position_component.h"

// Shows a sprite stretched to the component's size, at the component's opacity.
class SpriteComponent : public PositionComponent {
public:
    SpriteComponent() = default;
    explicit SpriteComponent(SpritePtr sprite, Vector2 position = {}, Vector2 size = {}, Vector2 anchor = Anchor::topLeft);

    const SpritePtr& sprite() const { return m_sprite; }
    // Takes the sprite; a component without a size takes the sprite's own.
    void setSprite(SpritePtr sprite);
    QRectF paintBounds() const override { return QRectF(0, 0, size().x, size().y); }

protected:
    void render(QPainter& painter) override;

private:
    SpritePtr m_sprite;
};
