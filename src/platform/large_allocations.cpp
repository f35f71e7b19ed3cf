#include "platform/large_allocations.h"

// Any C library header says which C library this is.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void keepLargeAllocationsMapped()
{
#if defined(__GLIBC__)
    // glibc's own starting value; setting it at all stops glibc from moving it.
    constexpr int threshold = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, threshold);
#endif
}
