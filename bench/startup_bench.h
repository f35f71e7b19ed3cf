#pragma once

#include <cstdint>

// Start-up: from the launch of a fresh process to the first game frame painted on screen. The
// benchmark launches this program again in the child mode below, several times, and reports the
// median.
void registerStartupBenchmark();

// The child mode: starts the game the way bin/tunnix does (asset check, the first screen's
// pictures, window, show) and prints its timings once the game view has painted its first frame.
// mainEntry is the monotonic clock read first thing in main().
int runStartupChild(int argc, char** argv, std::int64_t mainEntryNanoseconds);

inline constexpr const char* startupChildFlag = "--startup-child";
