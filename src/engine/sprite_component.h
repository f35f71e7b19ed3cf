#pragma once

#include <vector>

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
    // The bands of a packed picture this component holds unpacked: those drawn last, as many as
    // cover the screen's height and two more. None for a picture kept whole.
    int unpackedBands() const { return int(m_bands.size()); }

protected:
    void render(QPainter& painter) override;

private:
    struct UnpackedBand {
        int index = 0;
        QImage pixels;
    };
    const QImage& band(int index, size_t keep);

    SpritePtr m_sprite;
    // Most recently drawn last.
    std::vector<UnpackedBand> m_bands;
};
