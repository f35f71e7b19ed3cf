#pragma once

#include "engine/position_component.h"

// A rectangular hit area. Without a size of its own it takes its parent's whole rectangle.
class RectangleHitbox : public PositionComponent {
public:
    RectangleHitbox() = default;
    RectangleHitbox(Vector2 position, Vector2 size)
        : PositionComponent(position, size) { }

    bool contains(QPointF parentLocalPoint) const
    {
        Vector2 area = size();
        Vector2 corner = topLeft();
        if (area == Vector2 {}) {
            const auto* owner = dynamic_cast<const PositionComponent*>(parent());
            area = owner ? owner->size() : area;
            corner = {};
        }
        const QPointF point = parentLocalPoint - corner.toPointF();
        return point.x() >= 0 && point.y() >= 0 && point.x() <= area.x && point.y() <= area.y;
    }
};
