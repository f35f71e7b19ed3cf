#pragma once

#include "websocket/websocket_client.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QUrl>

// A plain WebSocket client, as a game would be, that records what the chat server sends it. It
// speaks through the project's own client side of the protocol, which builds on every platform
// the game does.
class TestClient {
public:
    static constexpr int waitLimitMs = 10000;
    // Far above anything the chat server relays, so the client never refuses what it is sent.
    static constexpr qint64 maxMessageBytes = qint64(64) << 20;

    explicit TestClient(const QUrl& url)
        : m_socket(maxMessageBytes)
    {
        QObject::connect(&m_socket, &WebSocketClient::textMessageReceived, &m_socket,
            [this](const QString& message) { m_received.append(message); });
        QObject::connect(&m_socket, &WebSocketClient::binaryMessageReceived, &m_socket,
            [this](const QByteArray&) { ++m_binaryCount; });
        m_socket.open(url);
    }

    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    WebSocketClient& socket() { return m_socket; }
    const QStringList& received() const { return m_received; }
    int binaryCount() const { return m_binaryCount; }

    bool waitUntilOpen()
    {
        return QTest::qWaitFor([&] { return m_socket.state() == WebSocketClient::State::open; }, waitLimitMs);
    }

    bool waitForReceived(int count)
    {
        return QTest::qWaitFor([&] { return m_received.size() >= count; }, waitLimitMs);
    }

    bool waitUntilClosed()
    {
        return QTest::qWaitFor([&] { return m_socket.state() == WebSocketClient::State::ended; }, waitLimitMs);
    }

private:
    QStringList m_received;
    int m_binaryCount = 0;
    // Declared last so it goes first, while the members its handlers write to still exist.
    WebSocketClient m_socket;
};
