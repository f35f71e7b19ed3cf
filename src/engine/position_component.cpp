/*
 * Places a component in its parent, draws its subtree there and answers hit tests. Drawing shifts
 * the painter to the component's corner, so culling, its own painting and its children all work in
 * local coordinates.
 */
#include "engine/position_component.h"

#include "engine/game.h"
#include "engine/rectangle_hitbox.h"

#include <QPainter>
#include <algorithm>

PositionComponent::PositionComponent(Vector2 position, Vector2 size, Vector2 anchor)
    : m_position(position)
    , m_size(size)
    , m_anchor(anchor)
{
}

void PositionComponent::setOpacity(double opacity)
{
    change(m_opacity, std::clamp(opacity, 0.0, 1.0));
}

bool PositionComponent::containsLocalPoint(QPointF localPoint) const
{
    bool hasHitArea = false;
    for (const auto& child : children()) {
        const auto* hitbox = dynamic_cast<const RectangleHitbox*>(child.get());
        if (!hitbox)
            continue;
        // One hitbox child is enough to replace the component's own rectangle, even where the
        // point misses that hitbox.
        hasHitArea = true;
        if (hitbox->contains(localPoint))
            return true;
    }
    if (hasHitArea)
        return false;
    return localPoint.x() >= 0 && localPoint.y() >= 0 && localPoint.x() <= m_size.x && localPoint.y() <= m_size.y;
}

void PositionComponent::renderTree(QPainter& painter)
{
    const Vector2 corner = topLeft();
    painter.translate(corner.x, corner.y);
    // The test maps local bounds through the painter, so it must follow the translation. The shift
    // is undone by hand, without save(), so rendering must leave the transform as it found it.
    if (!isOutOfView(painter)) {
        recordPaintedRect(painter);
        renderOwn(painter);
        renderChildren(painter);
    }
    painter.translate(-corner.x, -corner.y);
}

bool PositionComponent::isOutOfView(const QPainter& painter) const
{
    if (!m_renderBounds || !game())
        return false;
    const QRectF clip = game()->deviceClip();
    if (clip.isEmpty())
        return false;
    return !painter.deviceTransform().mapRect(*m_renderBounds).intersects(clip);
}
