/*
 * Tries the send once without blocking on Linux and returns -1 elsewhere, which moves the caller
 * to Qt's own write path; the half-close works on both Unix and Windows.
 */
#include "websocket/direct_send.h"

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <sys/socket.h>
#elif defined(Q_OS_WIN)
#include <winsock2.h>
#endif

qint64 sendWithoutWaiting(qintptr descriptor, const char* data, qint64 size)
{
#if defined(Q_OS_LINUX)
    for (;;) {
        const ssize_t sent = ::send(int(descriptor), data, size_t(size), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent >= 0)
            return sent;
        // A signal interrupted the call before any byte went out, so repeating it cannot send
        // anything twice.
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
#else
    Q_UNUSED(descriptor);
    Q_UNUSED(data);
    Q_UNUSED(size);
    return -1;
#endif
}

bool stopSending(qintptr descriptor)
{
#if defined(Q_OS_UNIX)
    return ::shutdown(int(descriptor), SHUT_WR) == 0;
#elif defined(Q_OS_WIN)
    return ::shutdown(SOCKET(descriptor), SD_SEND) == 0;
#else
    Q_UNUSED(descriptor);
    return false;
#endif
}
