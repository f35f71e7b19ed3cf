#pragma once

#include "functions/direction.h"

#include <memory>
#include <variant>

class PositionComponent;

// A positioned component handed over together with its ownership ("AddViewport"). The
// subscriber that puts it into the tree takes it; if nobody does, it is destroyed with the last
// copy of the payload instead of leaking.
class ComponentHandoff {
public:
    explicit ComponentHandoff(std::unique_ptr<PositionComponent> component);
    ~ComponentHandoff();

    PositionComponent* get() const { return m_component; }
    std::unique_ptr<PositionComponent> take() { return std::move(m_owned); }

private:
    std::unique_ptr<PositionComponent> m_owned;
    PositionComponent* m_component;
};

// What a topic carries: nothing, a positioned component (by reference, or handed over), a
// direction, an integer or a real number.
using EventPayload = std::variant<std::monostate, PositionComponent*, std::shared_ptr<ComponentHandoff>, Direction, int, double>;

template<typename T>
std::shared_ptr<ComponentHandoff> handOver(std::unique_ptr<T> component)
{
    return std::make_shared<ComponentHandoff>(std::move(component));
}

// The positioned component a payload names, handed over or not; null for any other payload.
PositionComponent* componentOf(const EventPayload& payload);
