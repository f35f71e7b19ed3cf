/*
 * Runs a WebSocket server on its own thread and pushes numbered lines to its peer. Construction,
 * sendBurst() and destruction hand their work to that thread by queueing lambdas on m_context,
 * which lives there; the first and last wait for it, while sendBurst() returns at once.
 */
#include "burst_server.h"

#include <QHostAddress>
#include <QWebSocket>
#include <QWebSocketServer>

BurstServer::BurstServer()
{
    m_thread.start();
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    // The server and its sockets are made, used and destroyed in the server's thread only.
    QMetaObject::invokeMethod(
        m_context, [this] {
            m_server = new QWebSocketServer(QStringLiteral("burst"), QWebSocketServer::NonSecureMode);
            QObject::connect(m_server, &QWebSocketServer::newConnection, m_server, [this] {
                while (QWebSocket* socket = m_server->nextPendingConnection()) {
                    m_peer = socket;
                    m_hasPeer = true;
                }
            });
            m_server->listen(QHostAddress::LocalHost, 0);
            // Written before the blocking call returns, so url() has the port as soon as the
            // object exists.
            m_port = m_server->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

BurstServer::~BurstServer()
{
    QMetaObject::invokeMethod(
        m_context, [this] {
            // The socket is a child of the server, so deleting the server first would leave m_peer
            // dangling.
            delete m_peer;
            m_peer = nullptr;
            delete m_server;
            m_server = nullptr;
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_context;
}

QUrl BurstServer::url() const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(m_port));
}

void BurstServer::sendBurst(int count)
{
    QMetaObject::invokeMethod(
        m_context, [this, count] {
            if (!m_peer)
                return;
            for (int index = 0; index < count; ++index)
                m_peer->sendTextMessage(line(index));
            m_peer->flush();
        },
        Qt::QueuedConnection);
}

QString BurstServer::line(int index)
{
    return QStringLiteral("burst%1 : line %2 of the burst, about as long as an ordinary chat line")
        .arg(index % 7)
        .arg(index);
}
