#pragma once

#include "engine/changed_region.h"
#include "engine/component.h"
#include "engine/key_event.h"

#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <QTransform>
#include <deque>
#include <functional>

class CameraComponent;
class World;

// The game root: owns a camera and a world, runs the lifecycle queue, and turns a frame into
// lifecycle step, update and render. It is driven from outside (the game view, or a test with a
// chosen dt), so nothing here reads the clock.
class Game : public Component {
public:
    Game(std::unique_ptr<CameraComponent> camera, std::unique_ptr<World> world);
    ~Game() override;

    // One frame without drawing: the lifecycle step, then update(dt) over the tree.
    void step(double dt);
    // Carries out the queued adds and removals, in the order they were asked for.
    void processLifecycle();
    // Draws the camera's view of the world and its heads-up layer onto a canvas of that size.
    // When only part of the canvas is being painted (paintRect, in canvas coordinates), what
    // lies wholly outside it may be skipped.
    void render(QPainter& painter, QSizeF canvasSize, const QRect& paintRect = {});
    // The same picture for a look from outside (a screenshot, a test): it leaves alone what the
    // view remembers of its last frame.
    void renderSnapshot(QPainter& painter, QSizeF canvasSize);

    // What has to be drawn again on a canvas of that size since the last call: empty when
    // nothing visible changed.
    QRegion takeChangedRegion(QSizeF canvasSize) { return m_changedRegion.take(*this, canvasSize); }
    // Everything in view has to be drawn again (the camera moved).
    void markViewChanged() { m_changedRegion.noteWholeView(); }
    bool isRecordingPaint() const { return m_recordingPaint; }
    // How a component's own coordinates map to a canvas of that size, and the part of the canvas
    // its layer (the camera's view, or the whole canvas) may paint.
    QTransform toCanvas(const Component& component, QSizeF canvasSize) const;
    QRect layerClip(const Component& component, QSizeF canvasSize) const;
    // Told about a component that paints outside the bounds it declares (none: an empty
    // rectangle), with where it painted and what partial repaint covers for its bounds (canvas
    // coordinates).
    using PaintFault = std::function<void(const Component&, const QRect& painted, const QRect& covered)>;
    // While set (the frame check), every component's painting is measured against its paint
    // bounds, and the view's frames clip it to them; a snapshot is never clipped.
    void setPaintCheck(PaintFault fault) { m_paintCheck = std::move(fault); }
    bool checksPaint() const { return bool(m_paintCheck); }
    void reportPaintOutsideBounds(const Component& component, const QRect& painted, const QRect& covered) const
    {
        m_paintCheck(component, painted, covered);
    }

    CameraComponent* camera() const { return m_camera; }
    World* world() const { return m_world; }
    QSizeF canvasSize() const { return m_canvasSize; }

    // Key events reach the game only while its view holds the keyboard.
    virtual KeyEventResult onKeyEvent(const KeyEvent& event);

    // Pointer input in canvas coordinates (the pane's pixels).
    void tapDown(QPointF canvasPoint);
    void tapUp(QPointF canvasPoint);
    void tapCancel();

    // The part of the device that is visible this frame; drawing outside it may be skipped.
    QRectF deviceClip() const { return m_deviceClip; }
    void setDeviceClip(QRectF clip) { m_deviceClip = clip; }
    // The part of the canvas being painted now, in canvas coordinates; empty when it is all.
    const QRect& paintRect() const { return m_paintRect; }

    // Number of components in the tree, the root excluded.
    int componentCount() const;

private:
    friend class Component;

    struct LifecycleEvent {
        Component* parent = nullptr;
        std::unique_ptr<Component> child;
        Component* removal = nullptr;
    };

    void noteChanged(Component& component) { m_changedRegion.noteChanged(component); }
    const Component& layerOf(const Component& component) const;
    void enqueueAdd(Component* parent, std::unique_ptr<Component> child);
    void enqueueRemove(Component* target);
    void carryOutAdd(LifecycleEvent& event);
    void carryOutRemove(Component* target);
    void dropQueuedWorkInside(Component* removed);

    std::deque<LifecycleEvent> m_queue;
    CameraComponent* m_camera = nullptr;
    World* m_world = nullptr;
    QSizeF m_canvasSize;
    QRectF m_deviceClip;
    QRect m_paintRect;
    Component* m_tapTarget = nullptr;
    WalkCounter m_frameWalks;
    bool m_recordingPaint = false;
    PaintFault m_paintCheck;
    ChangedRegion m_changedRegion;
};
