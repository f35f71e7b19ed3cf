#pragma once

#include "engine/component.h"
#include "engine/vector2.h"

#include <QRectF>
#include <optional>

// A component with a place: position, size and anchor (the anchor point, a fraction of the
// size, sits at the position), and an opacity that effects can drive. Children are drawn in its
// local coordinates, whose origin is its top-left corner.
class PositionComponent : public Component {
public:
    PositionComponent() = default;
    explicit PositionComponent(Vector2 position, Vector2 size = {}, Vector2 anchor = Anchor::topLeft);

    // Each setter reports a real change, so that the view repaints where the component was and
    // where it is now; writing the value it already has costs nothing.
    Vector2 position() const { return m_position; }
    void setPosition(Vector2 position) { change(m_position, position); }
    void setX(float x) { setPosition({ x, m_position.y }); }
    void setY(float y) { setPosition({ m_position.x, y }); }

    Vector2 size() const { return m_size; }
    void setSize(Vector2 size) { change(m_size, size); }

    Vector2 anchor() const { return m_anchor; }
    void setAnchor(Vector2 anchor) { change(m_anchor, anchor); }

    // From 0 (invisible) to 1; what it fades depends on the kind of component.
    double opacity() const { return m_opacity; }
    virtual void setOpacity(double opacity);

    // The top-left corner in the parent's coordinates.
    Vector2 topLeft() const { return m_position - m_anchor.scaled(m_size); }
    QPointF parentToLocal(QPointF parentPoint) const { return parentPoint - topLeft().toPointF(); }
    // Whether a point in local coordinates lies on the component (its rectangle, or its hit
    // areas when it has any).
    bool containsLocalPoint(QPointF localPoint) const;

    // When set, the whole subtree is skipped while this local rectangle is out of view.
    void setRenderBounds(std::optional<QRectF> localBounds) { change(m_renderBounds, localBounds); }

    void renderTree(QPainter& painter) override;
    QPointF offsetInParent() const override { return topLeft().toPointF(); }
    // Its box: a positioned component that paints cannot forget to say where. One that paints
    // elsewhere, or nothing while its size is set, says so itself.
    QRectF paintBounds() const override { return QRectF(0, 0, m_size.x, m_size.y); }

private:
    template<typename T>
    void change(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        markChanged();
    }
    bool isOutOfView(const QPainter& painter) const;

    Vector2 m_position;
    Vector2 m_size;
    Vector2 m_anchor = Anchor::topLeft;
    double m_opacity = 1.0;
    std::optional<QRectF> m_renderBounds;
};
