/*
 * Turns raw TCP connections into WebSocket clients. Each accepted connection is wrapped in a
 * ClientSocket and held in m_handshaking until it opens, when arrived() hands it on, or
 * disconnects, when it is deleted. A repeating timer cuts the entries that are too old and stops
 * once there are none left.
 */
#include "client_gate.h"

#include "tcp_listener.h"
#include "websocket/client_socket.h"

#include <QTcpSocket>

ClientGate::ClientGate(int maxHandshakes, qint64 maxMessageBytes, QObject* parent)
    : QObject(parent)
    , m_maxHandshakes(maxHandshakes)
    , m_maxMessageBytes(maxMessageBytes)
    , m_listener(new TcpListener(this))
{
    m_clock.start();
    connect(m_listener, &QTcpServer::newConnection, this, &ClientGate::takeTcpConnections);
    m_handshakeTimer.setInterval(handshakeTimeoutMs / 10);
    connect(&m_handshakeTimer, &QTimer::timeout, this, &ClientGate::cutSlowHandshakes);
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

void ClientGate::close()
{
    m_listener->close();
    // keys() is a copy, so the disconnected handler may remove entries while this loop runs.
    for (ClientSocket* socket : m_handshaking.keys())
        socket->abort();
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
            tcp->deleteLater();
            continue;
        }
        admit(new ClientSocket(tcp, m_maxMessageBytes, this));
    }
}

void ClientGate::admit(ClientSocket* socket)
{
    m_handshaking.insert(socket, m_clock.elapsed());
    if (!m_handshakeTimer.isActive())
        m_handshakeTimer.start();
    connect(socket, &ClientSocket::opened, this, [this, socket] {
        m_handshaking.remove(socket);
        // Also cuts the disconnected handler below, so a later disconnect no longer deletes a
        // socket that the receiver of arrived() has taken over.
        socket->disconnect(this);
        emit arrived(socket);
    });
    connect(socket, &ClientSocket::refused, this, [this, socket](const QString& why) {
        emit refused(QStringLiteral("refuse connection from %1: %2").arg(socket->peerText(), why));
    });
    connect(socket, &ClientSocket::disconnected, this, [this, socket] {
        m_handshaking.remove(socket);
        socket->deleteLater();
    });
}

void ClientGate::cutSlowHandshakes()
{
    const qint64 now = m_clock.elapsed();
    for (auto it = m_handshaking.cbegin(); it != m_handshaking.cend(); ++it) {
        // Queued, because abort() could lead to the disconnected handler, which removes from the
        // table this loop is walking. The timer ticks every 1000 ms, so a stalled handshake is cut
        // at an age of about 10 to 11 seconds.
        if (now - it.value() >= handshakeTimeoutMs)
            QMetaObject::invokeMethod(it.key(), &ClientSocket::abort, Qt::QueuedConnection);
    }
    if (m_handshaking.isEmpty())
        m_handshakeTimer.stop();
}
