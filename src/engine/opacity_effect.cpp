/*
 * Fades a component by blending between the opacity captured in onStart() and the goal; without a
 * target both steps do nothing.
 */
#include "engine/opacity_effect.h"

#include "engine/position_component.h"

std::unique_ptr<OpacityEffect> OpacityEffect::to(double opacity, double duration, double startDelay)
{
    return std::make_unique<OpacityEffect>(opacity, duration, startDelay);
}

OpacityEffect::OpacityEffect(double goal, double duration, double startDelay)
    : Effect(duration, startDelay)
    , m_goal(goal)
{
}

void OpacityEffect::onStart()
{
    if (PositionComponent* subject = target())
        m_from = subject->opacity();
}

void OpacityEffect::apply(double progress)
{
    // From 0.2 to a goal of 1.0, progress 0.5 sets 0.6.
    if (PositionComponent* subject = target())
        subject->setOpacity(m_from + (m_goal - m_from) * progress);
}
