#include "platform/process_end.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

void endProcess(int status)
{
#ifdef _WIN32
    // What the C library still buffers goes out first; standard error is unbuffered already.
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), UINT(status));
#endif
    std::exit(status);
}
