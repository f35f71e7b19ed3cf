#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <memory>
#include <vector>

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
// onRemove() once per removal, children before their parent. Adds and removals asked for while a
// game runs are queued on the game and carried out, in the order asked, at its next lifecycle
// step; a removal already under way is not repeated. The tree is never changed while it is
// being walked. A component that is not part of a running game changes its children at once.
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
    Game* game() const { return m_game; }
    const std::vector<std::unique_ptr<Component>>& children() const { return m_children; }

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
    // left behind when the component moves or changes.
    virtual QRectF paintBounds() const { return {}; }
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

    // Notes where this component was drawn, in the canvas's coordinates; every render walk does.
    void recordPaintedRect(const QPainter& painter);

private:
    friend class Game;
    friend class ChangedRegion;

    void attachTo(Game* game);
    void detachTree();
    void insertChild(std::unique_ptr<Component> child);
    std::unique_ptr<Component> takeChild(Component* child);
    void sortChildrenIfNeeded();

    Component* m_parent = nullptr;
    Game* m_game = nullptr;
    std::vector<std::unique_ptr<Component>> m_children;
    int m_priority = 0;
    bool m_loaded = false;
    bool m_mounted = false;
    bool m_removeRequested = false;
    bool m_childOrderDirty = false;
    bool m_changeQueued = false;
    QRect m_paintedRect;
};
