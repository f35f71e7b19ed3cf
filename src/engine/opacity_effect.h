#pragma once

#include "engine/effect.h"

// Moves the target's opacity linearly from where it stands when the effect starts to a goal.
class OpacityEffect : public Effect {
public:
    static std::unique_ptr<OpacityEffect> to(double opacity, double duration, double startDelay = 0.0);

    OpacityEffect(double goal, double duration, double startDelay);

protected:
    void onStart() override;
    void apply(double progress) override;

private:
    double m_goal;
    double m_from = 0.0;
};
