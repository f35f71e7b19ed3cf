#pragma once

#include "engine/game.h"
#include "engine/images.h"

// Drives a game frame by frame with chosen times, the way the game view does.
void stepFrames(Game& game, int frames, double dt);

// A red 100 x 100 picture, for tests that only need something visible.
SpritePtr squarePicture();
