#include "support/loopback_server.h"

#include "websocket/websocket_frame.h"

#include <QHostAddress>
#include <QTest>

LoopbackServer::LoopbackServer()
{
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server,
        [this] { acceptPending(); });
    m_server.listen(QHostAddress::LocalHost, 0);
    m_port = m_server.serverPort();
}

QUrl LoopbackServer::url() const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(m_port));
}

bool LoopbackServer::waitForPeers(int count)
{
    return QTest::qWaitFor([&] { return m_peers.size() >= count; }, 10000);
}

void LoopbackServer::stop()
{
    m_server.close();
    for (const QPointer<ClientSocket>& peer : m_peers) {
        if (peer)
            peer->abort();
    }
}

bool LoopbackServer::start()
{
    return m_server.isListening() || m_server.listen(QHostAddress::LocalHost, m_port);
}

void LoopbackServer::acceptPending()
{
    while (QTcpSocket* tcp = m_server.nextPendingConnection()) {
        // The server owns every connection, so whatever a test leaves open ends with it.
        auto* peer = new ClientSocket(tcp, maxMessageBytes, &m_server);
        // A peer counts once its opening handshake is done, as a client sees its connection open.
        QObject::connect(peer, &ClientSocket::opened, &m_server,
            [this, peer] { m_peers.append(peer); });
        QObject::connect(peer, &ClientSocket::textMessageReceived, &m_server,
            [this](const QString& message) { m_received.append(message); });
        QObject::connect(peer, &ClientSocket::disconnected, &m_server,
            [this] { ++m_disconnectedCount; });
    }
}

void sendBinary(ClientSocket& peer, const QByteArray& bytes)
{
    // A text frame and a binary frame differ only in the opcode of their first byte.
    QByteArray frame = textFrame(bytes);
    frame[0] = char((frame[0] & 0xF0) | 0x2);
    peer.sendFrames(frame);
}
