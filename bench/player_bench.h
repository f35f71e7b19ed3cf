#pragma once

// The player's figures, from outside: the real tunnix program in a real window under the
// benchmark's own X server, its chat connected to a live chat server of the benchmark's own.
//
// - window live_chat: from launch to the window being mapped (the X server's MapNotify) and to
//   the first painted frame (the game says so on stdout when asked to), several fresh
//   launches, medians.
// - memory player: resident memory of the game process read from /proc/<pid>/status: the peak
//   (VmHWM) once the main menu shows and after whole games played with the keys, and the
//   resident set (VmRSS) on the main menu after one game and after the last. TUNNIX_BENCH_GAMES
//   sets how many games (10 unless set; each takes a little over a minute).
//
// Both need Xvfb, xdotool, and the tunnix and tunnix-chat-server programs beside the benchmark;
// without them they are reported as skipped with the reason.
void registerPlayerBenchmarks();
