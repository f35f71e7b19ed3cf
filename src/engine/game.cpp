#include "engine/game.h"

#include "engine/camera_component.h"
#include "engine/tap_callbacks.h"
#include "engine/world.h"

#include <QPainter>

namespace {

int countTree(const Component& node)
{
    int count = 0;
    for (const auto& child : node.children())
        count += 1 + countTree(*child);
    return count;
}

}

Game::Game(std::unique_ptr<CameraComponent> camera, std::unique_ptr<World> world)
{
    m_camera = camera.get();
    m_world = world.get();
    m_camera->setWorld(m_world);
    // The root is part of the running game from the start, so everything added below it is
    // loaded and mounted at the first lifecycle step.
    Component::m_game = this;
    Component::m_loaded = true;
    Component::m_mounted = true;
    add(std::move(camera));
    add(std::move(world));
}

Game::~Game()
{
    // The tree goes with the game: every mounted component still gets its onRemove(), so that
    // nothing outside (the event bus) keeps a callback into a destroyed component. The hooks run
    // while the tree still belongs to the game, so what they ask for is queued as usual (never
    // carried out in the middle of another hook's loop) and then dropped with the whole tree.
    m_tapTarget = nullptr;
    m_changedRegion.clear();
    for (const auto& child : children())
        child->runRemoveHooks();
    for (const auto& child : children())
        child->leaveGame();
    m_queue.clear();
    Component::m_game = nullptr;
}

void Game::step(double dt)
{
    processLifecycle();
    const WalkScope walk(m_frameWalks);
    updateTree(dt);
}

void Game::processLifecycle()
{
    if (m_frameWalks.isWalked()) {
        WalkGuard::reportChangeWhileWalked(QStringLiteral(
            "Game::processLifecycle: called while the frame walks the tree; the queued changes wait. add() and "
            "removeFromParent() already wait for the next lifecycle step, between frames."));
        return;
    }
    while (!m_queue.empty()) {
        LifecycleEvent event = std::move(m_queue.front());
        m_queue.pop_front();
        if (event.removal)
            carryOutRemove(event.removal);
        else
            carryOutAdd(event);
    }
}

void Game::render(QPainter& painter, QSizeF canvasSize, const QRect& paintRect)
{
    m_canvasSize = canvasSize;
    m_paintRect = paintRect;
    const WalkScope walk(m_frameWalks);
    m_recordingPaint = true;
    for (const auto& child : children()) {
        if (child.get() != m_world)
            child->renderTree(painter);
    }
    m_recordingPaint = false;
    m_paintRect = QRect();
}

void Game::renderSnapshot(QPainter& painter, QSizeF canvasSize)
{
    const QSizeF viewCanvas = m_canvasSize;
    m_canvasSize = canvasSize;
    {
        const WalkScope walk(m_frameWalks);
        for (const auto& child : children()) {
            if (child.get() != m_world)
                child->renderTree(painter);
        }
    }
    m_canvasSize = viewCanvas;
}

const Component& Game::layerOf(const Component& component) const
{
    const Component* node = &component;
    while (node->parent() && node->parent() != this)
        node = node->parent();
    return *node;
}

QTransform Game::toCanvas(const Component& component, QSizeF canvasSize) const
{
    QPointF offset;
    const Component* node = &component;
    for (; node->parent() && node->parent() != this; node = node->parent())
        offset += node->offsetInParent();
    offset += node->offsetInParent();
    QTransform transform;
    if (node == m_camera)
        transform = m_camera->viewTransform(canvasSize);
    else if (node == m_world && m_camera)
        transform = m_camera->worldTransform(canvasSize);
    transform.translate(offset.x(), offset.y());
    return transform;
}

QRect Game::layerClip(const Component& component, QSizeF canvasSize) const
{
    const Component& layer = layerOf(component);
    if (m_camera && (&layer == m_camera || &layer == m_world))
        return ChangedRegion::cover(m_camera->viewRect(canvasSize));
    return QRect(QPoint(), canvasSize.toSize());
}

KeyEventResult Game::onKeyEvent(const KeyEvent& event)
{
    (void)event;
    return KeyEventResult::ignored;
}

void Game::tapDown(QPointF canvasPoint)
{
    tapCancel();
    Component* target = m_camera ? m_camera->tappableAt(canvasPoint, m_canvasSize) : nullptr;
    if (!target)
        return;
    m_tapTarget = target;
    dynamic_cast<TapCallbacks*>(target)->onTapDown();
}

void Game::tapUp(QPointF canvasPoint)
{
    Component* target = m_tapTarget;
    m_tapTarget = nullptr;
    if (!target)
        return;
    auto* callbacks = dynamic_cast<TapCallbacks*>(target);
    if (m_camera && m_camera->contains(target, canvasPoint, m_canvasSize))
        callbacks->onTapUp();
    else
        callbacks->onTapCancel();
}

void Game::tapCancel()
{
    Component* target = m_tapTarget;
    m_tapTarget = nullptr;
    if (target)
        dynamic_cast<TapCallbacks*>(target)->onTapCancel();
}

int Game::componentCount() const
{
    return countTree(*this);
}

void Game::enqueueAdd(Component* parent, std::unique_ptr<Component> child)
{
    m_queue.push_back({ parent, std::move(child), nullptr });
}

void Game::enqueueRemove(Component* target)
{
    m_queue.push_back({ nullptr, nullptr, target });
}

void Game::carryOutAdd(LifecycleEvent& event)
{
    Component* parent = event.parent;
    Component* child = event.child.get();
    parent->insertChild(std::move(event.child));
    if (parent->m_mounted) {
        child->attachTo(this);
        child->markChanged();
    }
}

void Game::carryOutRemove(Component* target)
{
    Component* parent = target->m_parent;
    if (!parent)
        return;
    if (m_tapTarget && target->isAncestorOf(m_tapTarget))
        m_tapTarget = nullptr;
    m_changedRegion.noteRemoved(*target, *this);
    target->runRemoveHooks();
    dropQueuedWorkInside(target);
    target->leaveGame();
    std::unique_ptr<Component> doomed = parent->takeChild(target);
    // NOTE: the subtree is destroyed here, after every onRemove() of it has run.
    doomed.reset();
}

void Game::dropQueuedWorkInside(Component* removed)
{
    // Work queued for a component that is going away would touch freed memory later: adds to it
    // are dropped with the child they carry, and removals inside it have just happened.
    std::erase_if(m_queue, [removed](const LifecycleEvent& event) {
        const Component* subject = event.removal ? event.removal : event.parent;
        return removed->isAncestorOf(subject);
    });
}
