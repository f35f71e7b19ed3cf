#pragma once

#include "token_bucket.h"
#include "websocket/client_socket.h"

#include <QString>

// One client of the chat server: its connection and what the server keeps about it. The
// server owns it; the ClientSocket is a Qt child of the server, so it is only watched from here.
class ClientConnection {
public:
    ClientConnection(quint64 id, ClientSocket* socket, const TokenBucket& bucket, qint64 nowMs);

    ClientConnection(const ClientConnection&) = delete;
    ClientConnection& operator=(const ClientConnection&) = delete;

    // Queues whole frames for the client. False when the client's earlier backlog had already
    // passed maxUnsent: nothing is queued then, and the caller drops the client.
    bool queue(const QByteArray& frames, qint64 maxUnsent);
    qint64 unsentBytes() const { return socket->bytesToWrite(); }
    // True once the server has started to close it: nothing more is queued for it.
    bool isClosing() const { return !m_dropReason.isEmpty(); }
    const QString& dropReason() const { return m_dropReason; }
    // Closes the WebSocket with a reason; the TCP connection is cut after a short grace even if
    // the peer never reads the close frame, which sits behind its backlog.
    void close(quint16 code, const QString& logReason, const QString& closeReason);
    // Cuts the connection at once, for peers that are gone.
    void abort(const QString& logReason);

    const quint64 id;
    ClientSocket* const socket;
    const QString peer;
    const qint64 connectedMs;
    TokenBucket bucket;
    QString nickname;
    qint64 lastHeardMs;
    // When the unanswered ping went out, or -1 when none is outstanding.
    qint64 pingSentMs = -1;
    qint64 lastRefusalMs = -1;
    quint64 linesRelayed = 0;
    quint64 linesOverRate = 0;
    // Set when the connection has ended; the server erases it on the next pass of its loop.
    bool removed = false;

private:
    QString m_dropReason;
};
