#pragma once

#include <QtGlobal>

// Writes bytes straight to a connected socket's descriptor without waiting, where the system
// allows it: Qt's own socket keeps a 32 KiB write buffer for every connection that has ever
// written through it, and walks several layers for each write; a chat server writes the same
// small frames to thousands of sockets. Returns how many bytes went out (0 when none could
// now), or -1 where this is not available or the socket failed: the caller then writes through
// Qt, which also reports the failure.
qint64 sendWithoutWaiting(qintptr descriptor, const char* data, qint64 size);

// Ends the sending half of a connected socket (TCP's FIN) while its receiving half stays open,
// so what the peer still sends is read instead of being answered with a reset that could
// destroy the last frames on their way to it. False where the system refused.
bool stopSending(qintptr descriptor);

// Whether sendWithoutWaiting can send at all on this system.
constexpr bool canSendWithoutWaiting()
{
#if defined(Q_OS_LINUX)
    return true;
#else
    return false;
#endif
}
