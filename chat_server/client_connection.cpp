#include "client_connection.h"

ClientConnection::ClientConnection(quint64 id, ClientSocket* socket, const TokenBucket& bucket, qint64 nowMs)
    : id(id)
    , socket(socket)
    , peer(socket->peerText())
    , connectedMs(nowMs)
    , bucket(bucket)
    , lastHeardMs(nowMs)
{
}

bool ClientConnection::queue(const QByteArray& frames, qint64 maxUnsent)
{
    if (isClosing())
        return true;
    if (socket->bytesToWrite() > maxUnsent)
        return false;
    // Whole frames only, and only from the server's one thread, so they never interleave with
    // the control frames the socket writes itself.
    socket->sendFrames(frames);
    return true;
}

void ClientConnection::close(quint16 code, const QString& logReason, const QString& closeReason)
{
    if (isClosing())
        return;
    m_dropReason = logReason;
    socket->close(code, closeReason);
}

void ClientConnection::abort(const QString& logReason)
{
    if (isClosing())
        return;
    m_dropReason = logReason;
    socket->abort();
}
