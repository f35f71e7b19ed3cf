/*
 * Lifts the soft limit on open files to the wanted number, capped by the hard limit, and never
 * lowers it.
 */
#include "file_limit.h"

#include <algorithm>

#if defined(Q_OS_UNIX)
#include <sys/resource.h>
#endif

qint64 raiseOpenFileLimit(qint64 wanted)
{
#if defined(Q_OS_UNIX)
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return -1;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < rlim_t(wanted)) {
        rlimit raised = limit;
        // With a hard limit of 4096 and 10064 wanted, this gives 4096.
        raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? rlim_t(wanted) : std::min(limit.rlim_max, rlim_t(wanted));
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? wanted : qint64(limit.rlim_cur);
#else
    Q_UNUSED(wanted);
    return -1;
#endif
}
