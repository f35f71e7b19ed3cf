/*
 * Moves a component vertically: jump only sets an upward speed, and update applies gravity, moves
 * it and lands it on groundY, which permits the next jump.
 */
#include "game/jump_component.h"

#include "functions/event_bus.h"
#include "functions/topics.h"

void JumpComponent::jump()
{
    if (isJumping)
        return;
    velocity.y = float(jumpSpeed);
    isJumping = true;
}

void JumpComponent::update(double dt)
{
    // Speed changes before position: with dt 0.1, a jump's -1200 becomes -960 and y moves by -96.
    double speedY = double(velocity.y) + gravity * dt;
    // Only the fall is capped; a jump may start faster than this upwards.
    if (speedY > maxFallSpeed)
        speedY = maxFallSpeed;
    velocity.y = float(speedY);

    const double x = double(position().x) + double(velocity.x) * dt;
    double y = double(position().y) + speedY * dt;
    if (y >= groundY) {
        y = groundY;
        velocity.y = 0.0f;
        isJumping = false;
    }
    setPosition({ float(x), float(y) });

    if (followCamera)
        EventBus::instance().publish(Topic::moveCamera, static_cast<PositionComponent*>(this));
}
