/*
 * Keeps the component tree and carries it through loading, mounting, frames and removal. While a
 * component belongs to a game, adds and removals go to that game's queue; otherwise they change
 * the child list directly. The update walk first puts children in priority order, and the render
 * walk uses the order it finds. Attaching runs from parent to children, detaching from children to
 * parent.
 */
#include "engine/Component.h"

#include "engine/Game.h"

#include <QPainter>
#include <QtGlobal>
#include <algorithm>

Component::Component() = default;

Component::~Component() = default;

void Component::addChild(std::unique_ptr<Component> child)
{
    Q_ASSERT_X(child && !child->m_parent, "Component::addChild", "a component has one parent at a time");
    // Set before queueing, so remove() already recognises a child whose add is still waiting.
    child->m_parent = this;
    if (m_game) {
        m_game->enqueueAdd(this, std::move(child));
        return;
    }
    insertChild(std::move(child));
}

void Component::remove(Component* child)
{
    if (!child || child->m_parent != this || child->m_removeRequested)
        return;
    if (m_game) {
        child->m_removeRequested = true;
        m_game->enqueueRemove(child);
        return;
    }
    // Outside a running game nothing was mounted, so there is no hook to run.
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
    m_paintedRect = bounds.isEmpty() ? QRect() : ChangedRegion::cover(painter.combinedTransform().mapRect(bounds));
}

bool Component::isAncestorOf(const Component* other) const
{
    // The walk starts at the given component itself, so a component counts as its own ancestor;
    // null gives false.
    for (const Component* node = other; node; node = node->m_parent) {
        if (node == this)
            return true;
    }
    return false;
}

void Component::updateTree(double dt)
{
    // A child that changes its priority later in this walk only marks the list dirty; its new
    // place waits for the next sort.
    sortChildrenIfNeeded();
    update(dt);
    // Indexes, not iterators: the vector cannot change during the walk (changes are queued), and
    // the guard in Game::enqueue* makes sure of it.
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->updateTree(dt);
}

void Component::renderTree(QPainter& painter)
{
    recordPaintedRect(painter);
    render(painter);
    renderChildren(painter);
}

void Component::renderChildren(QPainter& painter)
{
    for (const auto& child : m_children)
        child->renderTree(painter);
}

void Component::attachTo(Game* game)
{
    // Set before onLoad(), so children added there are queued rather than inserted at once.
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
    for (const auto& child : m_children) {
        if (!child->m_mounted)
            early.push_back(child.get());
    }
    for (Component* child : early)
        child->attachTo(game);
}

void Component::detachTree()
{
    for (const auto& child : m_children)
        child->detachTree();
    if (m_mounted) {
        m_mounted = false;
        onRemove();
    }
    // Cleared only after onRemove(), so the hook can still reach the game.
    m_game = nullptr;
}

void Component::insertChild(std::unique_ptr<Component> child)
{
    sortChildrenIfNeeded();
    child->m_parent = this;
    // Finds the place after equal priorities: adding 0 to 0, 0, 5 gives index 2, keeping ties in
    // order of adding. The search needs a sorted list, hence the sort first.
    auto position = std::upper_bound(m_children.begin(), m_children.end(), child->m_priority,
        [](int priority, const std::unique_ptr<Component>& other) { return priority < other->m_priority; });
    m_children.insert(position, std::move(child));
}

// Passes ownership to the caller; remove() ignores the result, which destroys the child and its
// subtree.
std::unique_ptr<Component> Component::takeChild(Component* child)
{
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
    if (!m_childOrderDirty)
        return;
    m_childOrderDirty = false;
    std::stable_sort(m_children.begin(), m_children.end(),
        [](const std::unique_ptr<Component>& a, const std::unique_ptr<Component>& b) { return a->m_priority < b->m_priority; });
}
