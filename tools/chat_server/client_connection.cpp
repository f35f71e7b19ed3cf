#include "client_connection.h"

#include <QTimer>

namespace {

// Long enough for a client that is merely slow to read its backlog and the close frame.
constexpr int closeGraceMs = 2000;

QString peerText(const QTcpSocket* tcp)
{
    if (!tcp)
        return QStringLiteral("?");
    const QHostAddress address = tcp->peerAddress();
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
        ? u'[' + address.toString() + u']'
        : address.toString();
    return host + u':' + QString::number(tcp->peerPort());
}

} // namespace

ClientConnection::ClientConnection(
    quint64 id, QWebSocket* socket, QTcpSocket* tcp, const TokenBucket& bucket, qint64 nowMs)
    : id(id)
    , socket(socket)
    , tcp(tcp)
    , peer(peerText(tcp))
    , connectedMs(nowMs)
    , bucket(bucket)
    , lastHeardMs(nowMs)
{
}

bool ClientConnection::queue(const QByteArray& frames, qint64 maxUnsent)
{
    if (isClosing() || !tcp)
        return true;
    if (tcp->bytesToWrite() > maxUnsent)
        return false;
    // Whole frames only, and only from the server's one thread, so they never interleave with
    // the control frames the WebSocket writes on the same socket. They go to the network at once
    // rather than on the next pass of the event loop, which would first poll every socket.
    tcp->write(frames);
    tcp->flush();
    return true;
}

qint64 ClientConnection::unsentBytes() const
{
    return tcp ? tcp->bytesToWrite() : 0;
}

void ClientConnection::close(QWebSocketProtocol::CloseCode code, const QString& logReason, const QString& closeReason)
{
    if (isClosing())
        return;
    m_dropReason = logReason;
    socket->close(code, closeReason);
    QTimer::singleShot(closeGraceMs, socket, [socket = socket] { socket->abort(); });
}

void ClientConnection::abort(const QString& logReason)
{
    if (isClosing())
        return;
    m_dropReason = logReason;
    socket->abort();
}
