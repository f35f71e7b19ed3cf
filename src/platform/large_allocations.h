#pragma once

// Large blocks (decoded pictures, their scaled copies) go straight to the system and back to it
// when freed. Without this, glibc raises its threshold for that to the size of the largest block
// freed so far, and after the title's picture has gone every later picture of that size stays in
// a heap that seldom shrinks. Call it first thing in a process; elsewhere it does nothing.
void keepLargeAllocationsMapped();
