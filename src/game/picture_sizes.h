#pragma once

#include "engine/images.h"

#include <vector>

// Every picture of the game that is drawn at one known size, with that size in game pixels, the
// ones needed soonest first. The image cache decodes them at that size ahead of their first use,
// so neither a decoded original nor a first-frame scaling is ever paid for. The button picture
// is not here: its nine tiles are cut from the original at every button size.
std::vector<PlannedPicture> gamePictureSizes();
