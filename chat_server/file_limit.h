#pragma once

#include <QtGlobal>

// Raises this process's limit on open files towards `wanted`, as far as the system's hard limit
// allows: every client is an open socket, and a service starts with a soft limit of 1,024.
// Returns the limit now in force, or -1 where the system has no such limit to tell.
qint64 raiseOpenFileLimit(qint64 wanted);
