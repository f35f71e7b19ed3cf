#pragma once

#include "engine/component.h"

#include <functional>

class PositionComponent;

// A change over time, added as a child of what it changes. It waits its start delay, runs for its
// duration, runs its on-complete action once, and then removes itself.
class Effect : public Component {
public:
    explicit Effect(double duration, double startDelay = 0.0);

    void setOnComplete(std::function<void()> action) { m_onComplete = std::move(action); }
    bool isFinished() const { return m_finished; }
    double duration() const { return m_duration; }
    double startDelay() const { return m_startDelay; }

    // Moves the effect on by dt and returns the time left over once it has finished (0 while
    // it runs), so that a sequence can hand the rest of a frame to the next effect.
    double advance(double dt);
    // The component the effect changes: its parent, unless a sequence says otherwise.
    PositionComponent* target() const;
    void setTarget(PositionComponent* target) { m_target = target; }

protected:
    void update(double dt) override;
    // Called once, when the start delay is over.
    virtual void onStart() { }
    // Brings the target to the state at this progress, from 0 to 1.
    virtual void apply(double progress) = 0;
    virtual double runTime() const { return m_duration; }

private:
    void finish();

    double m_duration;
    double m_startDelay;
    double m_elapsed = 0.0;
    bool m_started = false;
    bool m_finished = false;
    std::function<void()> m_onComplete;
    PositionComponent* m_target = nullptr;
};
