#pragma once

#include "engine/images.h"
#include "engine/position_component.h"

// A sprite cut into 3 x 3 tiles: corners keep their size, edges stretch along one axis, the
// centre along both. The tile edge is the whole part of a third of the image's width.
class NineSliceBoxComponent : public PositionComponent {
public:
    NineSliceBoxComponent(SpritePtr sprite, Vector2 size, Vector2 position = {}, Vector2 anchor = Anchor::topLeft);

    QRectF paintBounds() const override { return QRectF(0, 0, size().x, size().y); }

protected:
    void render(QPainter& painter) override;

private:
    const QPixmap& pixmapAt(QSize pixels);

    SpritePtr m_sprite;
    int m_tile = 0;
    QSize m_cachedPixels;
    QPixmap m_cached;
};

// Draws the nine tiles of source into a picture of that many pixels, corners scaled by scale.
QImage composeNineSlice(const QImage& source, int tile, QSize pixels, double scale);
