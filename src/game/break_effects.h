#pragma once

class BlockComponent;

// What the player sees of a block breaking: a burst of chips of its colour and, for an item
// box, its bonus rising. They join the game screen beside the block field, over the mole.
// Nothing is made for a block out of the camera's view, where no one could see it.
namespace BreakEffects {

// Over the mole (4) and the field (3), under nothing else of the game screen.
inline constexpr int effectsPriority = 5;

void show(const BlockComponent& block);

// Whether any of the block lies in the camera's view now. Outside a running game, or in one
// without a camera, nothing is in view.
bool isInView(const BlockComponent& block);

}
