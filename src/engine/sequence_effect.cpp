/*
 * Chains effects by feeding each frame's time to the current one and passing on what it leaves
 * over. With 0.5 s in the frame and 0.2 s still to run, the next effect gets 0.3 s.
 */
#include "engine/sequence_effect.h"

#include "engine/position_component.h"

#include <numeric>

namespace {

double totalTime(const std::vector<std::unique_ptr<Effect>>& effects)
{
    return std::accumulate(effects.begin(), effects.end(), 0.0,
        [](double sum, const std::unique_ptr<Effect>& effect) { return sum + effect->startDelay() + effect->duration(); });
}

}

// The base is initialised before the members, so the total is summed while the list is still full.
SequenceEffect::SequenceEffect(std::vector<std::unique_ptr<Effect>> effects)
    : Effect(totalTime(effects))
    , m_effects(std::move(effects))
{
}

double SequenceEffect::runTime() const
{
    return duration();
}

void SequenceEffect::update(double dt)
{
    // The inner effects keep their own clocks; the sequence ends when the last of them has.
    double left = dt;
    while (m_current < m_effects.size()) {
        Effect& effect = *m_effects[m_current];
        effect.setTarget(target());
        left = effect.advance(left);
        if (!effect.isFinished())
            break;
        ++m_current;
    }
    // The extra second carries the sequence's own clock beyond its run time even when no time is
    // left over.
    if (m_current == m_effects.size())
        advance(runTime() + left + 1.0);
}

void SequenceEffect::apply(double progress)
{
    (void)progress;
}
