#pragma once

#include <QByteArray>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

// A WebSocket client made by hand on a bare TCP socket, for the peers a real client library
// never plays: one that stops reading, and one that reads but never answers a ping.
class RawClient {
public:
    enum class Behaviour { neverReads,
        ignoresPings };

    static constexpr int waitLimitMs = 10000;

    RawClient(const QUrl& url, Behaviour behaviour)
        : m_behaviour(behaviour)
    {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket, [this] { takeBytes(); });
        m_socket.connectToHost(url.host(), quint16(url.port()));
    }

    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    // Sends the upgrade request and waits for the server's "101 Switching Protocols".
    bool handshake()
    {
        if (!QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::ConnectedState; }, waitLimitMs))
            return false;
        m_socket.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                       "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        const bool upgraded = QTest::qWaitFor([this] { return m_upgraded; }, waitLimitMs);
        if (upgraded && m_behaviour == Behaviour::neverReads) {
            // From here on the bytes pile up in the kernel's buffers and then at the server.
            m_socket.setReadBufferSize(1024);
        }
        return upgraded;
    }

    // A client that never read starts reading everything again, so it sees the connection end.
    void startReading()
    {
        m_behaviour = Behaviour::ignoresPings;
        m_socket.setReadBufferSize(0);
        takeBytes();
    }

    bool waitUntilDisconnected()
    {
        return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, waitLimitMs);
    }

    QTcpSocket& socket() { return m_socket; }

private:
    void takeBytes()
    {
        if (m_upgraded && m_behaviour == Behaviour::neverReads)
            return;
        const QByteArray bytes = m_socket.readAll();
        if (!m_upgraded) {
            m_response += bytes;
            m_upgraded = m_response.startsWith("HTTP/1.1 101") && m_response.contains("\r\n\r\n");
        }
    }

    Behaviour m_behaviour;
    QByteArray m_response;
    bool m_upgraded = false;
    QTcpSocket m_socket;
};
