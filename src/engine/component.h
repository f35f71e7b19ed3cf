#pragma once

#include "engine/walk_guard.h"

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <memory>
#include <vector>

class ChildList;
class Game;
class QPainter;

// The node of the component tree.
//
// Ownership: a parent owns its children (std::unique_ptr); the parent pointer is a raw
// back-pointer. Anyone else holding a raw pointer to a component must drop it in its own
// onRemove() or live inside the same subtree.
//
// Lifecycle, in this fixed order: onLoad() once, then onMount() each time the component is
// attached to a running game; update(dt) and render() every frame while mounted, the parent
// before its children, siblings in ascending priority (ties in the order they were added);
// onRemove() once per removal, children before their parent.
//
// Changes: a component whose tree hangs from a running game (mounted, or waiting to join it)
// never changes its children at once. add() and remove() are queued on the game and carried out,
// in the order asked, at its next lifecycle step; a removal already under way is not repeated.
// So a component may remove itself, or anything else, from any hook, tap or bus handler and go
// on using itself: nothing is destroyed before that step. A component outside any game (a tree
// being built before it is added, or a test's loose tree) has no step to wait for: add() inserts
// at once, and remove() destroys the child and its subtree at once, without hooks, since nothing
// in it was ever loaded. Either way children are never changed while they are walked: a change
// asked for while a children() list is held is reported (WalkGuard) and not made.
//
// Repaints: the view draws again only where something changed. Position, size, anchor, opacity,
// priority, adds and removals report themselves; a component whose render() shows anything else
// that changes (another picture, a colour, hit points) calls markChanged(), and says in
// paintBounds() where render() may paint.
class Component {
public:
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    template<typename T>
    T* add(std::unique_ptr<T> child)
    {
        T* raw = child.get();
        addChild(std::move(child));
        return raw;
    }
    void addChild(std::unique_ptr<Component> child);
    void remove(Component* child);
    void removeFromParent();

    Component* parent() const { return m_parent; }
    // The game this component is mounted in; null before it has joined one and after it left.
    Game* game() const { return m_game; }
    // The children in update and draw order, held still for one walk (see ChildList).
    ChildList children() const;

    int priority() const { return m_priority; }
    void setPriority(int priority);

    bool isLoaded() const { return m_loaded; }
    bool isMounted() const { return m_mounted; }
    bool isRemoving() const { return m_removeRequested; }
    bool isAncestorOf(const Component* other) const;

    // The frame walks; the game calls them on its direct children.
    void updateTree(double dt);
    virtual void renderTree(QPainter& painter);

    // Where render() may paint, in the coordinates it paints in; empty for a component that
    // draws nothing itself. A repaint of part of the view trusts it: paint outside it would be
    // left behind when the component moves or changes. A positioned component's bounds are its
    // box unless it says otherwise, and the frame check (FrameCheck) clips every component's
    // painting to its bounds, so paint outside them fails the check at once.
    virtual QRectF paintBounds() const { return {}; }
    // Where this component was last drawn, in the canvas's coordinates; empty if nowhere.
    const QRect& paintedRect() const { return m_paintedRect; }
    // Where its render() really painted last, as the frame check measured it; empty otherwise.
    const QRect& checkedDrawing() const { return m_checkedDrawing; }
    // Where this component's coordinates start in its parent's (children are only ever moved,
    // never scaled, by their parents).
    virtual QPointF offsetInParent() const { return {}; }
    // The component will look different from the next frame on: the view repaints where it was
    // drawn and where it is now, its children included.
    void markChanged();

protected:
    virtual void onLoad() { }
    virtual void onMount() { }
    virtual void update(double dt) { (void)dt; }
    virtual void render(QPainter& painter) { (void)painter; }
    virtual void onRemove() { }

    void renderChildren(QPainter& painter);
    // render(), clipped to paintBounds() while the game checks its frames.
    void renderOwn(QPainter& painter);

    // Notes where this component was drawn, in the canvas's coordinates; every render walk does.
    void recordPaintedRect(const QPainter& painter);

private:
    friend class ChildList;
    friend class Game;
    friend class ChangedRegion;

    // The running game the tree hangs from, also while this component still waits to join it.
    Game* treeGame() const;
    void attachTo(Game* game);
    // Runs onRemove() over the subtree, children before their parent. The subtree still belongs
    // to its game meanwhile, so whatever the hooks ask for waits for a lifecycle step like any
    // other change.
    void runRemoveHooks();
    // Lets the subtree forget its game, once every hook of the removal has run.
    void leaveGame();
    bool refuseChangeWhileWalked(const char* change) const;
    void insertChild(std::unique_ptr<Component> child);
    std::unique_ptr<Component> takeChild(Component* child);
    void sortChildrenIfNeeded();

    Component* m_parent = nullptr;
    Game* m_game = nullptr;
    std::vector<std::unique_ptr<Component>> m_children;
    mutable WalkCounter m_childWalks;
    int m_priority = 0;
    bool m_loaded = false;
    bool m_mounted = false;
    bool m_removeRequested = false;
    bool m_childOrderDirty = false;
    bool m_changeQueued = false;
    QRect m_paintedRect;
    QRect m_checkedDrawing;
};

// The children of a component, held still for one walk: while the list exists, the component
// refuses every change of its children. children() makes one for a loop or a quick look; it
// cannot be copied, and is not meant to be kept.
class ChildList {
public:
    using Children = std::vector<std::unique_ptr<Component>>;

    explicit ChildList(const Component& owner);
    ~ChildList();
    ChildList(const ChildList&) = delete;
    ChildList& operator=(const ChildList&) = delete;

    Children::const_iterator begin() const { return m_children.begin(); }
    Children::const_iterator end() const { return m_children.end(); }
    Children::const_reverse_iterator rbegin() const { return m_children.rbegin(); }
    Children::const_reverse_iterator rend() const { return m_children.rend(); }
    size_t size() const { return m_children.size(); }
    bool empty() const { return m_children.empty(); }
    const std::unique_ptr<Component>& operator[](size_t index) const { return m_children[index]; }
    const std::unique_ptr<Component>& front() const { return m_children.front(); }
    const std::unique_ptr<Component>& back() const { return m_children.back(); }

private:
    const Children& m_children;
    WalkScope m_walk;
};
