#pragma once

// The frame benchmark with the game's feedback on screen: chips flying, bonuses rising and the
// clock red and pulsing on every frame, against the same floor (a full-pane fill and blit).
void registerEffectsFrameBenchmark();
