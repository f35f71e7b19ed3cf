#pragma once

#include "engine/position_component.h"
#include "engine/tap_callbacks.h"

class SpriteComponent;

// The speaker in the main menu's corner: a press released over it switches the music and every
// sound effect on or off at once, and the game remembers the position between runs.
class SoundToggle : public PositionComponent, public TapCallbacks {
public:
    static constexpr float side = 110.0f;

    explicit SoundToggle(Vector2 position);

    // Shows the switch's position now.
    void refresh();

    void onTapUp() override;

protected:
    void onLoad() override;

private:
    // A child of this toggle, made on load.
    SpriteComponent* m_icon = nullptr;
};
