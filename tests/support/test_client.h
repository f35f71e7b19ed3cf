#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <QWebSocket>

// A plain WebSocket client, as a game would be, that records what the chat server sends it.
class TestClient {
public:
    static constexpr int waitLimitMs = 10000;

    explicit TestClient(const QUrl& url)
    {
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, &m_socket,
            [this](const QString& message) { m_received.append(message); });
        QObject::connect(&m_socket, &QWebSocket::binaryMessageReceived, &m_socket,
            [this](const QByteArray&) { ++m_binaryCount; });
        m_socket.open(url);
    }

    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    QWebSocket& socket() { return m_socket; }
    const QStringList& received() const { return m_received; }
    int binaryCount() const { return m_binaryCount; }

    bool waitUntilOpen()
    {
        return QTest::qWaitFor(
            [&] { return m_socket.state() == QAbstractSocket::ConnectedState; }, waitLimitMs);
    }

    bool waitForReceived(int count)
    {
        return QTest::qWaitFor([&] { return m_received.size() >= count; }, waitLimitMs);
    }

    bool waitUntilClosed()
    {
        return QTest::qWaitFor(
            [&] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, waitLimitMs);
    }

private:
    QStringList m_received;
    int m_binaryCount = 0;
    // Declared last so it goes first, while the members its handlers write to still exist.
    QWebSocket m_socket;
};
