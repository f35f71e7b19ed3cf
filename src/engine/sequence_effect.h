#pragma once

#include "engine/effect.h"

#include <vector>

// Runs effects one after another on the sequence's own target; the time a frame has left after
// one effect ends goes to the next.
class SequenceEffect : public Effect {
public:
    explicit SequenceEffect(std::vector<std::unique_ptr<Effect>> effects);

protected:
    void apply(double progress) override;
    double runTime() const override;
    void update(double dt) override;

private:
    std::vector<std::unique_ptr<Effect>> m_effects;
    size_t m_current = 0;
};
