#pragma once

// Memory: the peak resident set (VmHWM) of a process that plays one whole game, title to menu,
// drawing every frame through the real window. The benchmark runs the game in a fresh child
// process, so nothing the other benchmarks loaded counts towards it.
void registerMemoryBenchmark();

// The child mode: plays the scripted game and prints its memory figures.
int runMemoryChild(int argc, char** argv);

inline constexpr const char* memoryChildFlag = "--memory-child";
