#pragma once

#include "engine/component.h"
#include "engine/position_component.h"

#include <QRectF>
#include <QTransform>
#include <limits>
#include <optional>

class World;

// Looks at a world through a view of fixed logical resolution, scaled uniformly into the canvas
// and centred in it. The camera position is the world point at the centre of the view. The
// viewport's children form the heads-up layer: drawn after the world, in viewport coordinates
// (origin at the view's top-left), untouched by camera moves.
class CameraComponent : public Component {
public:
    static constexpr int defaultPriority = std::numeric_limits<int>::max();

    explicit CameraComponent(Vector2 resolution);

    void setWorld(World* world) { m_world = world; }
    World* world() const { return m_world; }
    Vector2 resolution() const { return m_resolution; }
    PositionComponent& viewport() { return *m_viewport; }

    Vector2 position() const { return m_position; }
    // Without a speed the camera stands at the point at once; with one (pixels per second) it
    // travels there over the next frames. Either way a move under way is cancelled.
    void moveTo(Vector2 point, std::optional<double> speed = std::nullopt);
    bool isMoving() const { return m_destination.has_value(); }

    // The view's rectangle inside a canvas of that size, and its scale.
    QRectF viewRect(QSizeF canvas) const;
    double viewScale(QSizeF canvas) const;
    // From the view's coordinates (the heads-up layer's), and from the world's, to the canvas's.
    QTransform viewTransform(QSizeF canvas) const;
    QTransform worldTransform(QSizeF canvas) const;
    QPointF canvasToViewport(QPointF canvasPoint, QSizeF canvas) const;
    QPointF viewportToWorld(QPointF viewportPoint) const;

    // The topmost tappable component under a canvas point: heads-up items first, then the world.
    Component* tappableAt(QPointF canvasPoint, QSizeF canvas);
    // Whether a canvas point lies on that component.
    bool contains(const Component* target, QPointF canvasPoint, QSizeF canvas);

    void renderTree(QPainter& painter) override;

protected:
    void update(double dt) override;

private:
    void setPosition(Vector2 position);

    Vector2 m_resolution;
    PositionComponent* m_viewport = nullptr;
    World* m_world = nullptr;
    Vector2 m_position;
    std::optional<Vector2> m_destination;
    double m_speed = 0.0;
};
