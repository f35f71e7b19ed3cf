/*
 * Turns three bus topics into camera movement and changes to the viewport's children. The handlers
 * are subscribed in onLoad, so the bus cannot reach them earlier. A move request reads the
 * target's height once, so following it takes a new event after each move.
 */
#include "tunnix_camera.h"

#include "functions/event_bus.h"
#include "functions/topics.h"

TunnixCamera::TunnixCamera()
    : CameraComponent({ viewWidth, viewHeight })
{
}

void TunnixCamera::onLoad()
{
    auto& bus = EventBus::instance();
    m_subscriptions.push_back(bus.subscribe(Topic::moveCamera, this, &TunnixCamera::moveCarmera));
    m_subscriptions.push_back(bus.subscribe(Topic::addViewport, this, &TunnixCamera::addViewport));
    m_subscriptions.push_back(bus.subscribe(Topic::removeViewport, this, &TunnixCamera::removeViewport));
}

void TunnixCamera::onRemove()
{
    // The items leave at the next lifecycle step (or with the game, when the game goes).
    for (const auto& item : viewport().children()) {
        if (dynamic_cast<PositionComponent*>(item.get()))
            item->removeFromParent();
    }
}

void TunnixCamera::moveCarmera(const EventPayload& payload)
{
    const PositionComponent* target = componentOf(payload);
    if (!target) {
        moveTo({ 0.0f, 0.0f });
        // Without this reset, a later target at the height last followed would count as already
        // reached, and the camera would stay at the origin.
        lastDestinationY = 0.0;
        return;
    }
    // A target at y 1600 gives a destination of 1920.
    const double y = double(target->position().y) + followOffset;
    // Same height as last time: the camera is on its way there or has arrived.
    if (y == lastDestinationY)
        return;
    lastDestinationY = y;
    moveTo({ 0.0f, float(y) }, followSpeed);
}

void TunnixCamera::addViewport(const EventPayload& payload)
{
    if (const auto* handoff = std::get_if<std::shared_ptr<ComponentHandoff>>(&payload)) {
        if (*handoff) {
            if (auto component = (*handoff)->take())
                viewport().addChild(std::move(component));
        }
    }
}

void TunnixCamera::removeViewport(const EventPayload& payload)
{
    PositionComponent* item = componentOf(payload);
    // An item that has already left this layer, or sits under another parent, is left alone.
    if (item && item->parent() == &viewport())
        viewport().remove(item);
}
