/*
 * Moves a view over the world, draws the world and then the heads-up layer through it, and finds
 * what lies under a canvas point. Three coordinate systems meet here: the scale and margins lead
 * from canvas to view, and the camera position leads from view to world. Drawing and hit tests
 * take these same steps in opposite directions, so a change to one needs its counterpart in the
 * other. The world is set from outside and may be null; the heads-up layer exists from
 * construction on.
 */
#include "engine/camera_component.h"

#include "engine/game.h"
#include "engine/tap_callbacks.h"
#include "engine/world.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Takes the point in the node's own coordinates and searches depth first. Children are tried from
// last to first, the reverse of the drawing order, so what is drawn on top wins.
Component* findTappable(Component& node, QPointF point)
{
    const auto& children = node.children();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        // Skipping the child skips its whole subtree, so nothing below a component on its way out
        // can be hit.
        if (!(*child)->isMounted() || (*child)->isRemoving())
            continue;
        const auto* positioned = dynamic_cast<const PositionComponent*>(child->get());
        // A child that is not positioned has no coordinates of its own and passes the point on
        // unchanged.
        const QPointF childPoint = positioned ? positioned->parentToLocal(point) : point;
        if (Component* hit = findTappable(**child, childPoint))
            return hit;
    }
    // The node itself comes after its children, since they are drawn over it.
    const auto* positioned = dynamic_cast<const PositionComponent*>(&node);
    if (positioned && dynamic_cast<TapCallbacks*>(&node) && positioned->containsLocalPoint(point))
        return &node;
    return nullptr;
}

}

CameraComponent::CameraComponent(Vector2 resolution)
    : m_resolution(resolution)
{
    setPriority(defaultPriority);
    // No game is attached during construction, so add() inserts at once and the child list owns
    // the viewport; m_viewport only points to it.
    m_viewport = add(std::make_unique<PositionComponent>(Vector2 {}, resolution));
}

void CameraComponent::moveTo(Vector2 point, std::optional<double> speed)
{
    if (!speed || *speed <= 0.0) {
        m_destination.reset();
        setPosition(point);
        return;
    }
    m_destination = point;
    m_speed = *speed;
}

void CameraComponent::update(double dt)
{
    if (!m_destination)
        return;
    const double dx = double(m_destination->x) - m_position.x;
    const double dy = double(m_destination->y) - m_position.y;
    const double distance = std::hypot(dx, dy);
    const double travel = m_speed * dt;
    // Arriving also covers a distance of zero, which the division below could not take. Otherwise,
    // from (0, 0) to (30, 40) at speed 100 with dt 0.1, the distance is 50 and the travel 10, so
    // the camera steps to (6, 8).
    if (travel >= distance) {
        setPosition(*m_destination);
        m_destination.reset();
        return;
    }
    setPosition({ float(m_position.x + dx / distance * travel), float(m_position.y + dy / distance * travel) });
}

void CameraComponent::setPosition(Vector2 position)
{
    // Standing still must not report a change, as each report costs a repaint of the whole view.
    if (position == m_position)
        return;
    m_position = position;
    // The whole world moves in the view.
    if (game())
        game()->markViewChanged();
}

double CameraComponent::viewScale(QSizeF canvas) const
{
    // An empty canvas would give a scale of zero, by which canvasToViewport() divides.
    if (canvas.isEmpty())
        return 1.0;
    // The smaller ratio lets the whole view fit: a 400 by 400 view in an 800 by 600 canvas gets
    // min(2, 1.5) = 1.5, so viewRect() is 600 by 600 with 100 free on the left and right.
    return std::min(canvas.width() / m_resolution.x, canvas.height() / m_resolution.y);
}

QRectF CameraComponent::viewRect(QSizeF canvas) const
{
    const double scale = viewScale(canvas);
    const QSizeF size(m_resolution.x * scale, m_resolution.y * scale);
    return QRectF(QPointF((canvas.width() - size.width()) / 2, (canvas.height() - size.height()) / 2), size);
}

QTransform CameraComponent::viewTransform(QSizeF canvas) const
{
    // The same steps, in the same order, as renderTree() takes on the painter.
    const QRectF view = viewRect(canvas);
    const double scale = viewScale(canvas);
    QTransform transform;
    transform.translate(view.left(), view.top());
    transform.scale(scale, scale);
    return transform;
}

QTransform CameraComponent::worldTransform(QSizeF canvas) const
{
    // Brings the camera position to the middle of the view: with an 800 by 600 view and the camera
    // at (1000, 500) the shift is (-600, -200), and that world point lands on (400, 300).
    const QPointF shift = QPointF(m_resolution.x / 2.0, m_resolution.y / 2.0) - m_position.toPointF();
    QTransform transform = viewTransform(canvas);
    transform.translate(shift.x(), shift.y());
    return transform;
}

QPointF CameraComponent::canvasToViewport(QPointF canvasPoint, QSizeF canvas) const
{
    return (canvasPoint - viewRect(canvas).topLeft()) / viewScale(canvas);
}

QPointF CameraComponent::viewportToWorld(QPointF viewportPoint) const
{
    return viewportPoint - QPointF(m_resolution.x / 2.0, m_resolution.y / 2.0) + m_position.toPointF();
}

Component* CameraComponent::tappableAt(QPointF canvasPoint, QSizeF canvas)
{
    // Points in the margins beside the view hit nothing, even where the world would continue.
    if (!viewRect(canvas).contains(canvasPoint))
        return nullptr;
    const QPointF viewportPoint = canvasToViewport(canvasPoint, canvas);
    if (Component* hit = findTappable(*m_viewport, viewportPoint))
        return hit;
    return m_world ? findTappable(*m_world, viewportToWorld(viewportPoint)) : nullptr;
}

bool CameraComponent::contains(const Component* target, QPointF canvasPoint, QSizeF canvas)
{
    if (!viewRect(canvas).contains(canvasPoint))
        return false;
    QPointF point = canvasToViewport(canvasPoint, canvas);
    if (m_world && m_world->isAncestorOf(target))
        point = viewportToWorld(point);
    else if (!m_viewport->isAncestorOf(target))
        return false;
    // Walk from the root of the layer down to the target, entering each positioned component.
    std::vector<const PositionComponent*> chain;
    // The layer's root is left out of the chain, because the point is already in its coordinates.
    for (const Component* node = target; node && node != m_world && node != m_viewport; node = node->parent()) {
        if (const auto* positioned = dynamic_cast<const PositionComponent*>(node))
            chain.push_back(positioned);
    }
    // The chain was gathered from the target upwards, so it is read backwards to enter the
    // outermost component first.
    for (auto node = chain.rbegin(); node != chain.rend(); ++node)
        point = (*node)->parentToLocal(point);
    const auto* positioned = dynamic_cast<const PositionComponent*>(target);
    return positioned && positioned->containsLocalPoint(point);
}

void CameraComponent::renderTree(QPainter& painter)
{
    const QSizeF canvas = game() ? game()->canvasSize() : QSizeF(m_resolution.toSizeF());
    const QRectF view = viewRect(canvas);
    const double scale = viewScale(canvas);
    // Canvas coordinates to device pixels: the screen's density, and whatever transform the
    // painter was lent with (a widget shown scaled).
    const QTransform canvasToDevice = painter.deviceTransform();
    painter.save();
    // Set before the painter is moved and scaled, because the view rectangle is in canvas
    // coordinates.
    painter.setClipRect(view);
    painter.translate(view.topLeft());
    painter.scale(scale, scale);
    if (game()) {
        // Drawing is skipped where it would fall outside the view, or outside the part of the
        // canvas being painted now.
        QRectF clip = painter.deviceTransform().mapRect(QRectF(QPointF(), m_resolution.toSizeF()));
        if (const QRect& paintRect = game()->paintRect(); !paintRect.isEmpty())
            clip &= canvasToDevice.mapRect(QRectF(paintRect));
        game()->setDeviceClip(clip);
    }
    if (m_world) {
        const QPointF shift = QPointF(m_resolution.x / 2.0, m_resolution.y / 2.0) - m_position.toPointF();
        painter.translate(shift);
        m_world->renderTree(painter);
        // The heads-up layer below is drawn in view coordinates, so the camera's shift must be
        // undone first.
        painter.translate(-shift);
    }
    render(painter);
    renderChildren(painter);
    painter.restore();
}
