/*
 * Keeps the component tree and walks it for updates, drawing, attaching and removal. Adding and
 * removing take one of two paths: with a game somewhere above, the request is queued there;
 * without one, insertChild() or takeChild() acts at once. Those two refuse to work while a
 * ChildList is held, which protects the iterators of a running walk. Children stay sorted by
 * priority, except between a priority change and the next sort. The drawing walk also notes where
 * each component was painted, which later tells what to repaint.
 */
#include "engine/component.h"

#include "engine/game.h"
#include "engine/paint_measure.h"

#include <QPainter>
#include <QtGlobal>
#include <algorithm>

Component::Component() = default;

Component::~Component() = default;

ChildList Component::children() const
{
    return ChildList(*this);
}

Game* Component::treeGame() const
{
    // A component waiting to join has a parent but no game of its own yet, so the search climbs
    // until an ancestor has one.
    for (const Component* node = this; node; node = node->m_parent) {
        if (node->m_game)
            return node->m_game;
    }
    return nullptr;
}

void Component::addChild(std::unique_ptr<Component> child)
{
    Q_ASSERT_X(child && !child->m_parent, "Component::addChild", "a component has one parent at a time");
    if (Game* game = treeGame()) {
        // Set before queueing, so that treeGame() already finds the game from within the waiting
        // subtree and its own changes are queued too.
        child->m_parent = this;
        game->enqueueAdd(this, std::move(child));
        return;
    }
    insertChild(std::move(child));
}

void Component::remove(Component* child)
{
    // A null pointer, another parent's child and a removal already asked for are all ignored.
    if (!child || child->m_parent != this || child->m_removeRequested)
        return;
    if (Game* game = treeGame()) {
        child->m_removeRequested = true;
        game->enqueueRemove(child);
        return;
    }
    takeChild(child);
}

void Component::removeFromParent()
{
    if (m_parent)
        m_parent->remove(this);
}

void Component::setPriority(int priority)
{
    if (priority == m_priority)
        return;
    m_priority = priority;
    // Only a flag is set, since the siblings may be in the middle of a walk;
    // sortChildrenIfNeeded() does the work later.
    if (m_parent)
        m_parent->m_childOrderDirty = true;
    // The drawing order among siblings changes only where this component is drawn.
    markChanged();
}

void Component::markChanged()
{
    if (m_game && !m_changeQueued)
        m_game->noteChanged(*this);
}

void Component::recordPaintedRect(const QPainter& painter)
{
    if (!m_game || !m_game->isRecordingPaint())
        return;
    const QRectF bounds = paintBounds();
    // Empty bounds also overwrite the old rectangle, so a component that stops drawing is not
    // repainted at its former place again and again.
    m_paintedRect = bounds.isEmpty() ? QRect() : ChangedRegion::cover(painter.combinedTransform().mapRect(bounds));
}

bool Component::isAncestorOf(const Component* other) const
{
    // The search starts at the other component itself, so a component counts as its own ancestor;
    // null gives false.
    for (const Component* node = other; node; node = node->m_parent) {
        if (node == this)
            return true;
    }
    return false;
}

void Component::updateTree(double dt)
{
    // Sorted before the children are walked, as no sort can happen once their list is held.
    sortChildrenIfNeeded();
    update(dt);
    for (const auto& child : children())
        child->updateTree(dt);
}

void Component::renderTree(QPainter& painter)
{
    recordPaintedRect(painter);
    renderOwn(painter);
    renderChildren(painter);
}

void Component::renderOwn(QPainter& painter)
{
    if (!m_game || !m_game->isRecordingPaint() || !m_game->checksPaint()) {
        render(painter);
        return;
    }
    // Measured first, not painted, to learn where render() really paints.
    PaintMeasure measure(*painter.device());
    {
        QPainter probe(&measure);
        probe.setWorldTransform(painter.combinedTransform());
        render(probe);
    }
    // The probe painter's scope has closed, so its painting has ended before the measurement is
    // read.
    m_checkedDrawing = measure.painted();
    const QRectF bounds = paintBounds();
    const QRect cover = bounds.isEmpty() ? QRect() : ChangedRegion::cover(painter.combinedTransform().mapRect(bounds));
    if (!m_checkedDrawing.isEmpty() && !cover.contains(m_checkedDrawing))
        m_game->reportPaintOutsideBounds(*this, m_checkedDrawing, cover);
    // Then painted, clipped to what a partial repaint covers for these bounds, so that the view
    // shows exactly what partial repaint can keep up to date.
    painter.save();
    const QTransform world = painter.worldTransform();
    // The cover is already in mapped coordinates. With the world transform still set, the clip
    // would be moved and scaled a second time, so the transform is put back only afterwards.
    painter.resetTransform();
    painter.setClipRect(cover, Qt::IntersectClip);
    painter.setWorldTransform(world);
    render(painter);
    painter.restore();
}

void Component::renderChildren(QPainter& painter)
{
    for (const auto& child : children())
        child->renderTree(painter);
}

void Component::attachTo(Game* game)
{
    // Comes before the hooks, so that onLoad() and onMount() can reach the game and have their
    // changes queued on it.
    m_game = game;
    if (!m_loaded) {
        m_loaded = true;
        onLoad();
    }
    m_mounted = true;
    onMount();
    // Children added before the component joined the game come along now; children added in
    // onLoad() are queued on the game and follow in the same lifecycle step.
    std::vector<Component*> early;
    // Gathered first, so that this walk's list is released before any child's hooks run.
    for (const auto& child : children()) {
        if (!child->m_mounted)
            early.push_back(child.get());
    }
    for (Component* child : early)
        child->attachTo(game);
}

void Component::runRemoveHooks()
{
    for (const auto& child : children())
        child->runRemoveHooks();
    if (m_mounted) {
        // Cleared before the hook, so a second pass over the subtree does not run onRemove()
        // again. The game pointer stays until leaveGame().
        m_mounted = false;
        onRemove();
    }
}

void Component::leaveGame()
{
    for (const auto& child : children())
        child->leaveGame();
    m_game = nullptr;
}

bool Component::refuseChangeWhileWalked(const char* change) const
{
    if (!m_childWalks.isWalked())
        return false;
    WalkGuard::reportChangeWhileWalked(QStringLiteral(
        "Component: %1 while the children are walked; the change is not made. In a running game add() and "
        "removeFromParent() wait for the next lifecycle step; outside one, make the change after the walk.")
                                           .arg(QLatin1String(change)));
    return true;
}

void Component::insertChild(std::unique_ptr<Component> child)
{
    if (refuseChangeWhileWalked("a child added"))
        return;
    // The binary search below needs sorted children. It finds the place after all equal
    // priorities: adding a 5 to 0, 5, 5, 8 puts it at index 3, before the 8.
    sortChildrenIfNeeded();
    child->m_parent = this;
    auto position = std::upper_bound(m_children.begin(), m_children.end(), child->m_priority,
        [](int priority, const std::unique_ptr<Component>& other) { return priority < other->m_priority; });
    m_children.insert(position, std::move(child));
}

// Hands ownership to the caller: remove() drops the result, which destroys the subtree. Null means
// the change was refused or the child was not found.
std::unique_ptr<Component> Component::takeChild(Component* child)
{
    if (refuseChangeWhileWalked("a child removed"))
        return nullptr;
    auto found = std::find_if(m_children.begin(), m_children.end(),
        [child](const std::unique_ptr<Component>& entry) { return entry.get() == child; });
    if (found == m_children.end())
        return nullptr;
    std::unique_ptr<Component> taken = std::move(*found);
    m_children.erase(found);
    taken->m_parent = nullptr;
    return taken;
}

void Component::sortChildrenIfNeeded()
{
    // A new priority takes effect at the next walk, never in the middle of one.
    if (!m_childOrderDirty || m_childWalks.isWalked())
        return;
    m_childOrderDirty = false;
    // The sort must be stable, or siblings of equal priority could swap their drawing order.
    std::stable_sort(m_children.begin(), m_children.end(),
        [](const std::unique_ptr<Component>& a, const std::unique_ptr<Component>& b) { return a->m_priority < b->m_priority; });
}

ChildList::ChildList(const Component& owner)
    : m_children(owner.m_children)
    , m_walk(owner.m_childWalks)
{
}

ChildList::~ChildList() = default;
