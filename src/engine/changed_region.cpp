/*
 * Collects what changed between two frames and turns it into the region to repaint. Changed
 * components wait in a queue until take(), which adds both their old and their new rectangles;
 * removed ones leave their old rectangles at once, as they may be gone by then. Each component's
 * m_changeQueued flag mirrors its place in the queue, so the two must change together.
 */
#include "engine/changed_region.h"

#include "engine/component.h"
#include "engine/game.h"
#include "engine/world.h"

#include <algorithm>
#include <cmath>

QRect ChangedRegion::cover(const QRectF& rect)
{
    // A rectangle from 10.2 to 20.5 gives left 9 and right 22. QRect's corner points are
    // inclusive, hence the minus one below: the columns are 9 to 21.
    const int left = int(std::floor(rect.left())) - 1;
    const int top = int(std::floor(rect.top())) - 1;
    const int right = int(std::ceil(rect.right())) + 1;
    const int bottom = int(std::ceil(rect.bottom())) + 1;
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void ChangedRegion::noteChanged(Component& component)
{
    // Component::markChanged() tests this flag, so repeated changes in one frame queue the
    // component once.
    component.m_changeQueued = true;
    m_changed.push_back(&component);
}

void ChangedRegion::noteRemoved(Component& subtree, const Game& game)
{
    if (!m_everything)
        addPainted(subtree, game.layerClip(subtree, m_lastCanvas));
    // Needed even when everything is repainted, or the queue would keep pointers to destroyed
    // components.
    forgetQueued(subtree);
}

void ChangedRegion::forgetQueued(Component& node)
{
    if (node.m_changeQueued) {
        node.m_changeQueued = false;
        std::erase(m_changed, &node);
    }
    for (const auto& child : node.children())
        forgetQueued(*child);
}

void ChangedRegion::addPainted(const Component& node, const QRect& clip)
{
    if (!node.m_paintedRect.isEmpty())
        m_rects.push_back(node.m_paintedRect & clip);
    for (const auto& child : node.children())
        addPainted(*child, clip);
}

void ChangedRegion::addCurrent(const Component& node, const QTransform& toCanvas, const QRect& clip)
{
    const QRectF bounds = node.paintBounds();
    if (!bounds.isEmpty())
        m_rects.push_back(cover(toCanvas.mapRect(bounds)) & clip);
    for (const auto& child : node.children()) {
        QTransform childToCanvas = toCanvas;
        const QPointF offset = child->offsetInParent();
        // Translating applies the child's offset in the parent's coordinates, before the parent's
        // own mapping to the canvas.
        childToCanvas.translate(offset.x(), offset.y());
        addCurrent(*child, childToCanvas, clip);
    }
}

QRegion ChangedRegion::take(const Game& game, QSizeF canvas)
{
    // m_lastCanvas starts as an invalid size, so the first real canvas is repainted whole.
    if (canvas != m_lastCanvas) {
        m_lastCanvas = canvas;
        m_everything = true;
    }
    const QRect whole(QPoint(), canvas.toSize());
    if (!m_everything) {
        if (m_wholeView && game.world())
            m_rects.push_back(game.layerClip(*game.world(), canvas));
        for (Component* component : m_changed) {
            const QRect clip = game.layerClip(*component, canvas);
            addPainted(*component, clip);
            addCurrent(*component, game.toCanvas(*component, canvas), clip);
        }
    }
    QRegion region;
    if (m_everything) {
        region = whole;
    } else if (m_rects.size() > maxRects) {
        QRect bounding;
        for (const QRect& rect : m_rects)
            bounding |= rect;
        region = bounding & whole;
    } else {
        for (const QRect& rect : m_rects)
            region += rect & whole;
    }
    clear();
    return region;
}

void ChangedRegion::clear()
{
    // Clearing the flags lets the components be queued again; it touches each queued one, so all
    // must still be alive.
    for (Component* component : m_changed)
        component->m_changeQueued = false;
    m_changed.clear();
    m_rects.clear();
    m_everything = false;
    m_wholeView = false;
}
