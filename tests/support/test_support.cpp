#include "support/test_support.h"

void stepFrames(Game& game, int frames, double dt)
{
    for (int i = 0; i < frames; ++i)
        game.step(dt);
}
