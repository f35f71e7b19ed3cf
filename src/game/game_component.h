#pragma once

#include "engine/position_component.h"
#include "functions/event_bus.h"
#include "functions/topics.h"

#include <memory>

// Something that lives on the grid of 160 x 160 cells: its position can be read and written in
// cells. Writing snaps to whole pixels and refuses any column outside the block field's six.
class GameComponent : public PositionComponent {
public:
    // The field's columns span grid x -3 to 2, so pixel x must lie strictly between these.
    static constexpr double leftPixelBound = -640.0;
    static constexpr double rightPixelBound = 480.0;

    double gridSize = 160.0;

    // The position in cells, fractions kept (a falling component stands between rows).
    Vector2 gridPosition() const;
    // Rounds each axis to the nearest pixel (halves away from zero). A column outside the field
    // leaves the component where it was, on both axes; rows are not bounded.
    void setGridPosition(Vector2 grid);

    virtual void moveRight();
    virtual void moveLeft();
};

// Hands an item to the camera's heads-up layer ("AddViewport") and returns it, now owned by that
// layer. When nothing took it (a game without a camera) the item is destroyed at once and null
// comes back, so the caller never holds a pointer to an item that does not exist.
template<typename T>
T* putOnHeadsUpLayer(std::unique_ptr<T> item)
{
    T* raw = item.get();
    auto handoff = handOver(std::move(item));
    EventBus::instance().publish(Topic::addViewport, handoff);
    if (handoff->take())
        return nullptr;
    return raw;
}

// Asks the camera to take an item off the heads-up layer, and forgets the pointer to it.
template<typename T>
void takeOffHeadsUpLayer(T*& item)
{
    if (item)
        EventBus::instance().publish(Topic::removeViewport, static_cast<PositionComponent*>(item));
    item = nullptr;
}
