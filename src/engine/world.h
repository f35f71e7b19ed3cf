#pragma once

#include "engine/component.h"

#include <limits>

// The root of everything the camera shows. The game root does not draw it directly: the camera
// draws it through its view.
class World : public Component {
public:
    static constexpr int defaultPriority = -std::numeric_limits<int>::max();

    World() { setPriority(defaultPriority); }
};
