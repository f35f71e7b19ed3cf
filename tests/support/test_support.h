#pragma once

#include "engine/game.h"

// Drives a game frame by frame with chosen times, the way the game view does.
void stepFrames(Game& game, int frames, double dt);
