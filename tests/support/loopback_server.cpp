#include "support/loopback_server.h"

#include <QHostAddress>
#include <QTest>

LoopbackServer::LoopbackServer()
    : m_server(QStringLiteral("loopback"), QWebSocketServer::NonSecureMode)
{
    QObject::connect(&m_server, &QWebSocketServer::newConnection, &m_server,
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
    for (const QPointer<QWebSocket>& peer : m_peers) {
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
    while (QWebSocket* peer = m_server.nextPendingConnection()) {
        // Accepted connections have no owner until given one; the server takes them along.
        peer->setParent(&m_server);
        QObject::connect(peer, &QWebSocket::textMessageReceived, &m_server,
            [this](const QString& message) { m_received.append(message); });
        QObject::connect(peer, &QWebSocket::disconnected, &m_server,
            [this] { ++m_disconnectedCount; });
        m_peers.append(peer);
    }
}
