#pragma once

#include <QTcpServer>

// Accepts TCP connections for the chat server and prepares each socket before the WebSocket
// handshake: Nagle's algorithm off, so a short line leaves at once instead of waiting for the
// peer's delayed acknowledgement, and writes going straight to the network instead of through
// a second buffer. Accepted sockets are Qt children of the listener.
class TcpListener : public QTcpServer {
    Q_OBJECT

public:
    explicit TcpListener(QObject* parent = nullptr);

protected:
    void incomingConnection(qintptr socketDescriptor) override;
};
