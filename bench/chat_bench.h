#pragma once

// Chat throughput: bursts of received lines from a real WebSocket server to the real main screen,
// shown with its game loop running. Measures how long the lines take to be logged, listed and
// scrolled to, and the longest pause between painted frames meanwhile.
void registerChatBenchmarks();
