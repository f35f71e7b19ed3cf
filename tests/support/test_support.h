#pragma once

#include "engine/game.h"
#include "engine/images.h"

#include <QString>

// Drives a game frame by frame with chosen times, the way the game view does.
void stepFrames(Game& game, int frames, double dt);

// A red 100 x 100 picture, for tests that only need something visible.
SpritePtr squarePicture();

// A program's file name as this platform spells it ("tunnix", or "tunnix.exe" on Windows).
QString programFileName(const QString& name);

// Whether the tests run under Wine rather than on Windows itself. A test that meets one of Wine's
// own limits skips there, naming the limit, and still runs on Windows.
bool runningUnderWine();
