#pragma once

// The frame benchmark (a whole frame of a game being played, on the 1560 x 1080 pane) and its
// floor (a full-pane fill and a full-pane blit into the same target).
void registerFrameBenchmarks();
