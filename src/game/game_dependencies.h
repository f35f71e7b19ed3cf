#pragma once

#include <functional>

class BackgroundMusic;

// What a game takes from outside it: the draws that pick the kind of each block of its field, and
// the owner that plays its music. The defaults are the game's own, an unseeded generator and the
// shared music owner; tests and benchmarks give seeded or hand-made draws, and music without a
// sound card.
struct GameDependencies {
    // Each call gives a number in [0, 1). Empty: the field's own unseeded generator.
    std::function<double()> blockDraws;
    // Not owned; it outlives every game it plays for. Null: BackgroundMusic::instance().
    BackgroundMusic* music = nullptr;
};
