#pragma once

#include <QTcpServer>

// Accepts TCP connections for the chat server and prepares each socket before the WebSocket
// handshake: Nagle's algorithm off, so a short line leaves at once instead of waiting for the
// peer's delayed acknowledgement of the one before. A crowd arriving at once is queued by the
// system instead of refused. Accepted sockets are Qt children of the listener.
class TcpListener : public QTcpServer {
    Q_OBJECT

public:
    explicit TcpListener(QObject* parent = nullptr);

    // Connections the system holds for the listener before it takes them.
    static constexpr int backlog = 1024;

protected:
    void incomingConnection(qintptr socketDescriptor) override;
};
