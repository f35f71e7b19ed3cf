#pragma once

#include "game/game_component.h"

// A grid component with vertical motion: it falls under gravity, lands on the ground height its
// owner sets every frame, jumps on request and can make the camera follow it.
class JumpComponent : public GameComponent {
public:
    JumpComponent() = default;

    // Only y ever changes; x stays 0.
    Vector2 velocity;
    // World y at which the component stands; the owner sets it every frame.
    double groundY = 0.0;
    double gravity = 2400.0;
    // Negative is upwards: a jump from rest climbs 1200^2 / (2 * 2400) = 300 pixels.
    double jumpSpeed = -1200.0;
    double maxFallSpeed = 800.0;
    bool isJumping = false;
    // When true, every update publishes "MoveCamera" with this component.
    bool followCamera = false;

    // Starts a jump unless one is under way.
    void jump();

protected:
    void update(double dt) override;
};
