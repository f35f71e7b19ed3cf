#pragma once

#include "engine/game.h"
#include "functions/direction.h"
#include "tunnix_camera.h"
#include "tunnix_world.h"

// The game root: owns the camera and the world, and turns the four arrow keys into
// "CharacterMove" events. It consumes every key that reaches it.
class TunnixFrame : public Game {
public:
    TunnixFrame(std::unique_ptr<TunnixCamera> camera, std::unique_ptr<TunnixWorld> world);

    KeyEventResult onKeyEvent(const KeyEvent& event) override;
};
