#pragma once

// The figures a user sees from outside the game: the real tunnix program in a real window under
// a virtual X server of the benchmark's own.
//
// - window: from launch to the window being mapped, as the X server reports it (several fresh
//   launches, median).
// - cpu: the CPU time of the game process over 10 s, from /proc, the way a task manager shows it:
//   on the still main menu, with a result popup shown, and while a player digs. The player is
//   xdotool: real key presses through the X server's XTEST extension, an arrow every 0.2 s,
//   mostly down, from a fixed seed. The X server's own CPU time is given beside each figure,
//   since it does the work of showing what the game paints.
//
// Both need Xvfb, xdotool and the tunnix program beside the benchmark; without them they are
// reported as skipped with the reason.
void registerRealWindowBenchmarks();
