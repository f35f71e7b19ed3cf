#pragma once

// Ends the process with that status, once the program has shut down in order: every window and
// object of its own gone, its files written and closed.
//
// On Windows the process then ends at once, without the libraries' own clean-up. Part of that
// clean-up, in the C++ runtime of this build (the thread-local values of threads that have
// ended, kept through the POSIX threads library), can wait for ever on a lock that the ending of
// Qt's worker threads left taken; the window has gone and the process stays, holding its files
// and its place in the task list. It happened to about one start in five that ended just after
// pictures had been decoded on worker threads (a failed start, a quick quit). Nothing in that
// clean-up is the program's: the system frees the rest. Elsewhere this is std::exit.
[[noreturn]] void endProcess(int status);
