#pragma once

#include "engine/camera_component.h"
#include "functions/event_bus.h"

#include <vector>

// The game's camera: a 1920 x 1050 view that follows one component vertically, and the
// heads-up layer that other components fill and empty through the event bus.
class TunnixCamera : public CameraComponent {
public:
    static constexpr float viewWidth = 1920.0f;
    static constexpr float viewHeight = 1050.0f;
    // The followed component ends up this far above the centre of the view: two grid cells.
    static constexpr double followOffset = 320.0;
    static constexpr double followSpeed = 1000.0;

    TunnixCamera();

    // y of the last destination the follow rule chose.
    double lastDestinationY = 0.0;

    // "MoveCamera": follow a component's height, or with no component jump back to the origin.
    void moveCarmera(const EventPayload& payload);
    // "AddViewport": takes the handed-over component onto the heads-up layer.
    void addViewport(const EventPayload& payload);
    // "RemvoeViewport": takes a component off the heads-up layer.
    void removeViewport(const EventPayload& payload);

protected:
    void onLoad() override;
    void onRemove() override;

private:
    // Made on load; they end with this component, so the bus never calls it once it is gone.
    std::vector<Subscription> m_subscriptions;
};
