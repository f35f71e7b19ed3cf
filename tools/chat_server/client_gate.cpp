/*
 * Passes each client through two queues: sockets accepted by the listener enter m_handshaking and
 * go to the handshake server, and each WebSocket that server finishes is matched to its TCP socket
 * again by peer address and port. An entry leaves the table when its WebSocket is taken or its
 * socket is destroyed, so the table's size is the count held against the limit.
 */
#include "client_gate.h"

#include "tcp_listener.h"

#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

ClientGate::ClientGate(int maxHandshakes, QObject* parent)
    : QObject(parent)
    , m_maxHandshakes(maxHandshakes)
    , m_listener(new TcpListener(this))
    , m_handshakes(new QWebSocketServer(QStringLiteral("tunnix-chat-server"), QWebSocketServer::NonSecureMode, this))
{
    connect(m_listener, &QTcpServer::newConnection, this, &ClientGate::takeTcpConnections);
    connect(m_handshakes, &QWebSocketServer::newConnection, this, &ClientGate::takeWebSockets);
}

bool ClientGate::listen(const QHostAddress& address, quint16 port)
{
    return m_listener->listen(address, port);
}

QString ClientGate::errorString() const
{
    return m_listener->errorString();
}

QHostAddress ClientGate::address() const
{
    return m_listener->serverAddress();
}

quint16 ClientGate::port() const
{
    return m_listener->serverPort();
}

void ClientGate::takeTcpConnections()
{
    while (QTcpSocket* tcp = m_listener->nextPendingConnection()) {
        if (m_handshaking.size() >= m_maxHandshakes) {
            emit refused(QStringLiteral("refuse connection from %1:%2: %3 handshakes under way (limit)")
                             .arg(tcp->peerAddress().toString())
                             .arg(tcp->peerPort())
                             .arg(m_handshaking.size()));
            tcp->abort();
            // The listener is the parent, so without this a refused socket would stay allocated
            // until the listener goes.
            tcp->deleteLater();
            continue;
        }
        const PeerKey key(tcp->peerAddress(), tcp->peerPort());
        // Entered before the handover, so takeWebSockets() can find it however soon the handshake
        // ends.
        m_handshaking.insert(key, tcp);
        // A socket whose handshake fails or times out is deleted by the handshake server.
        connect(tcp, &QObject::destroyed, this, [this, key, tcp] {
            // The same address and port may belong to a newer socket by now, whose entry must
            // stay. The old pointer is only compared, not dereferenced.
            if (m_handshaking.value(key) == tcp)
                m_handshaking.remove(key);
        });
        m_handshakes->handleConnection(tcp);
    }
}

void ClientGate::takeWebSockets()
{
    while (QWebSocket* socket = m_handshakes->nextPendingConnection()) {
        QTcpSocket* tcp = m_handshaking.take(PeerKey(socket->peerAddress(), socket->peerPort()));
        if (tcp) {
            emit arrived(socket, tcp);
            continue;
        }
        // Every handshake starts from a socket handed over above, so only a change in Qt can
        // bring one here.
        qWarning("chat server: a WebSocket arrived without its TCP socket; closing it");
        socket->setParent(this);
        socket->abort();
        socket->deleteLater();
    }
}
