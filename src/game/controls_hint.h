#pragma once

#include "engine/sprite_component.h"

// The controls, shown beside the field for a few seconds at the start of the first game after
// start-up: the side arrows dig and step, the down arrow digs, the up arrow jumps. It fades in,
// stays, fades out, and then says it is done; its owner takes it off the heads-up layer.
class ControlsHint : public SpriteComponent {
public:
    static constexpr double fadeInSeconds = 0.3;
    static constexpr double shownSeconds = 5.0;
    static constexpr double fadeOutSeconds = 0.6;
    // In the view's left margin, beside the field (which starts at x 480) and under the clock.
    static constexpr Vector2 place { 30.0f, 330.0f };
    static constexpr Vector2 pictureSize { 420.0f, 340.0f };

    ControlsHint();

    bool isDone() const { return m_age >= shownSeconds; }

    // Whether this run of the program has shown the controls yet; the first game asks and the
    // hint answers yes from then on.
    static bool shownThisRun();
    static void markShown();
    static void forgetShownForTests();

protected:
    void update(double dt) override;

private:
    double m_age = 0.0;
};
