#include "engine/effect.h"

#include "engine/position_component.h"

#include <algorithm>

namespace {

// Frame times add up in floating point; an effect within this of its end counts as ended, so
// that 0.5 + 0.55 + 0.55 + 0.5 seconds really is 2.1.
constexpr double timeTolerance = 1e-9;

}

Effect::Effect(double duration, double startDelay)
    : m_duration(std::max(0.0, duration))
    , m_startDelay(std::max(0.0, startDelay))
{
}

PositionComponent* Effect::target() const
{
    return m_target ? m_target : dynamic_cast<PositionComponent*>(parent());
}

double Effect::advance(double dt)
{
    if (m_finished)
        return dt;
    m_elapsed += dt;
    if (m_elapsed + timeTolerance < m_startDelay)
        return 0.0;
    if (!m_started) {
        m_started = true;
        onStart();
    }
    const double running = m_elapsed - m_startDelay;
    const double total = runTime();
    if (running + timeTolerance >= total) {
        apply(1.0);
        finish();
        return std::max(0.0, running - total);
    }
    apply(total > 0.0 ? running / total : 1.0);
    return 0.0;
}

void Effect::update(double dt)
{
    advance(dt);
}

void Effect::finish()
{
    m_finished = true;
    if (m_onComplete) {
        // The action may remove the effect's own parent; it runs once, so take it out first.
        auto action = std::move(m_onComplete);
        m_onComplete = nullptr;
        action();
    }
    if (parent())
        removeFromParent();
}
