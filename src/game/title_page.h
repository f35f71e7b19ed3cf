#pragma once

#include "engine/position_component.h"

// The first screen: the title picture and text fade in over 1 s, hold for 0.1 s and fade out
// over 1 s; then the screen removes itself and publishes "MainMenu".
class TitlePage : public PositionComponent {
public:
    static constexpr double fadeInSeconds = 1.0;
    static constexpr double holdSeconds = 0.1;
    static constexpr double fadeOutSeconds = 1.0;

    // Gives target the fade-in, hold and fade-out sequence; when isLast, the sequence's end
    // ends the title screen. target must be inside this screen, which owns the sequence's action.
    void setFadeEffect(PositionComponent* target, bool isLast);

protected:
    void onLoad() override;
    // The title shows once a run, so its picture need not stay in the image cache after it.
    void onRemove() override;

private:
    void finish();
};
