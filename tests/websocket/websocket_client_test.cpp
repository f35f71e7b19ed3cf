#include "websocket/websocket_client.h"
#include "websocket/websocket_client_handshake.h"
#include "websocket/websocket_frame.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

#ifdef TUNNIX_TEST_QT_WEBSOCKETS
#include <QWebSocket>
#include <QWebSocketServer>
#endif

namespace {

using Kind = WebSocketReader::Event::Kind;
constexpr int waitMs = 5000;

// A server written byte by byte on a bare TCP socket, so a test can send the client exactly the
// frames it wants, broken ones included, and read every frame the client sends.
class ScriptedServer {
public:
    enum class Answer { upgrade,
        wrongAccept,
        versionRefused };

    explicit ScriptedServer(Answer answer = Answer::upgrade)
        : m_answer(answer)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            m_peer = m_server.nextPendingConnection();
            QObject::connect(m_peer, &QTcpSocket::readyRead, m_peer, [this] { readBytes(); });
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(m_server.serverPort())); }
    void send(const QByteArray& bytes) { m_peer->write(bytes); }
    void disconnectPeer() { m_peer->disconnectFromHost(); }
    bool waitForUpgrade()
    {
        return QTest::qWaitFor([this] { return m_upgraded; }, waitMs);
    }
    // Waits until the client has sent this many frames.
    bool waitForEvents(size_t count)
    {
        return QTest::qWaitFor([&] { return events.size() >= count; }, waitMs);
    }
    bool peerGone() const { return !m_peer || m_peer->state() == QAbstractSocket::UnconnectedState; }

    std::vector<WebSocketReader::Event> events;

private:
    void readBytes()
    {
        const QByteArray bytes = m_peer->readAll();
        if (m_upgraded) {
            m_reader.read(bytes, events);
            return;
        }
        m_request += bytes;
        if (!m_request.contains("\r\n\r\n"))
            return;
        const qsizetype at = m_request.indexOf("Sec-WebSocket-Key: ") + 19;
        const QByteArray key = m_request.mid(at, m_request.indexOf("\r\n", at) - at);
        const QByteArray accept = WebSocketClientHandshake::acceptFor(m_answer == Answer::wrongAccept ? key + "x" : key);
        if (m_answer == Answer::versionRefused) {
            m_peer->write("HTTP/1.1 426 Upgrade Required\r\nSec-WebSocket-Version: 13\r\n\r\n");
            m_peer->disconnectFromHost();
            return;
        }
        m_peer->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Accept: "
            + accept + "\r\n\r\n");
        m_upgraded = true;
    }

    Answer m_answer;
    QTcpServer m_server;
    QPointer<QTcpSocket> m_peer;
    QByteArray m_request;
    WebSocketReader m_reader { 1 << 20, WebSocketReader::Sender::client };
    bool m_upgraded = false;
};

struct Client {
    WebSocketClient socket { 1 << 20 };
    QSignalSpy opened { &socket, &WebSocketClient::opened };
    QSignalSpy ended { &socket, &WebSocketClient::ended };
    QSignalSpy texts { &socket, &WebSocketClient::textMessageReceived };
    QSignalSpy binaries { &socket, &WebSocketClient::binaryMessageReceived };

    bool waitOpened()
    {
        return QTest::qWaitFor([this] { return opened.size() == 1; }, waitMs);
    }
    bool waitEnded()
    {
        return QTest::qWaitFor([this] { return ended.size() == 1; }, waitMs);
    }
};

} // namespace

// The client's frames are masked (the server's reader refuses any other) and the server's are
// read as they come; a ping is answered with its own payload.
TEST(WebSocketClientTest, TalksBothWaysWithMaskedFramesAndAnswersPings)
{
    ScriptedServer server;
    Client client;
    client.socket.open(server.url());
    ASSERT_TRUE(client.waitOpened());
    ASSERT_TRUE(server.waitForUpgrade());

    const QString korean = QStringLiteral("안녕, 두더지");
    client.socket.sendText(korean);
    client.socket.sendText(QString(70000, u'x'));
    server.send(textFrame(QStringLiteral("하나").toUtf8()) + pingFrame("ping!") + textFrame("two"));
    ASSERT_TRUE(server.waitForEvents(3));
    EXPECT_EQ(server.events[0].kind, Kind::text);
    EXPECT_EQ(server.events[0].text, korean);
    EXPECT_EQ(server.events[1].text.size(), 70000);
    EXPECT_EQ(server.events[2].kind, Kind::pong);
    EXPECT_EQ(server.events[2].payload, "ping!");
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.texts.size() == 2; }, waitMs));
    EXPECT_EQ(client.texts[0][0].toString(), QStringLiteral("하나"));
    EXPECT_EQ(client.texts[1][0].toString(), QStringLiteral("two"));
    EXPECT_EQ(client.ended.size(), 0);
}

TEST(WebSocketClientTest, ClosingHandshakeFromEitherSideEndsOnceWithoutAnError)
{
    {
        ScriptedServer server;
        Client client;
        client.socket.open(server.url());
        ASSERT_TRUE(client.waitOpened() && server.waitForUpgrade());
        server.send(closeFrame(1001, QStringLiteral("going away")));
        ASSERT_TRUE(server.waitForEvents(1));
        EXPECT_EQ(server.events[0].kind, Kind::close);
        EXPECT_EQ(server.events[0].code, 1001) << "the server's code is echoed";
        server.disconnectPeer();
        ASSERT_TRUE(client.waitEnded());
        EXPECT_EQ(client.socket.closeCode(), 1001);
        EXPECT_EQ(client.socket.closeReason(), QStringLiteral("going away"));
        EXPECT_TRUE(client.socket.errorString().isEmpty()) << qPrintable(client.socket.errorString());
    }
    {
        ScriptedServer server;
        Client client;
        client.socket.open(server.url());
        ASSERT_TRUE(client.waitOpened() && server.waitForUpgrade());
        client.socket.close(1000, QStringLiteral("bye"));
        ASSERT_TRUE(server.waitForEvents(1));
        EXPECT_EQ(server.events[0].code, 1000);
        EXPECT_EQ(server.events[0].reason, QStringLiteral("bye"));
        client.socket.sendText(QStringLiteral("after the close"));
        server.send(closeFrame(1000, {}));
        server.disconnectPeer();
        ASSERT_TRUE(client.waitEnded());
        QTest::qWait(50);
        EXPECT_EQ(client.ended.size(), 1);
        EXPECT_EQ(server.events.size(), 1u) << "nothing is sent after our close";
        EXPECT_TRUE(client.socket.errorString().isEmpty()) << qPrintable(client.socket.errorString());
    }
}

// A program that closes and then destroys its client at once (a game window closed) still says
// goodbye: the close frame reaches the server.
TEST(WebSocketClientTest, ACloseRightBeforeTheClientGoesStillReachesTheServer)
{
    ScriptedServer server;
    auto client = std::make_unique<Client>();
    client->socket.open(server.url());
    ASSERT_TRUE(client->waitOpened() && server.waitForUpgrade());
    client->socket.close(1001, QStringLiteral("window closed"));
    client.reset();
    ASSERT_TRUE(server.waitForEvents(1));
    EXPECT_EQ(server.events[0].kind, Kind::close);
    EXPECT_EQ(server.events[0].code, 1001);
    EXPECT_EQ(server.events[0].reason, QStringLiteral("window closed"));
}

// A server that breaks the protocol gets a close with the code that names its fault, and the
// connection ends with a reason a person can read.
TEST(WebSocketClientTest, ServerFaultsEndTheConnectionWithTheirCode)
{
    struct Case {
        const char* name;
        QByteArray frame;
        quint16 code;
        const char* reason;
    };
    const Case cases[] = {
        { "masked frame", masked(textFrame("hi"), { 1, 2, 3, 4 }), 1002, "masked frame from a server" },
        { "reserved bits", QByteArray("\xC1\x02hi", 4), 1002, "extension bits" },
        { "text that is not UTF-8", QByteArray("\x81\x02\xC3\x28", 4), 1007, "not UTF-8" },
    };
    for (const Case& c : cases) {
        ScriptedServer server;
        Client client;
        client.socket.open(server.url());
        ASSERT_TRUE(client.waitOpened() && server.waitForUpgrade()) << c.name;
        server.send(c.frame);
        ASSERT_TRUE(server.waitForEvents(1)) << c.name;
        EXPECT_EQ(server.events[0].kind, Kind::close) << c.name;
        EXPECT_EQ(server.events[0].code, c.code) << c.name;
        ASSERT_TRUE(client.waitEnded()) << c.name;
        EXPECT_TRUE(client.socket.errorString().contains(QLatin1String(c.reason))) << c.name << ": "
                                                                                   << qPrintable(client.socket.errorString());
        EXPECT_EQ(client.texts.size(), 0) << c.name;
    }
}

// Opening never reports from inside open(): the caller may still be setting up. A refused port, a
// refused upgrade and an upgrade that does not answer the key each end the connection once.
// A thread kept busy for longer than the handshake limit (a slow start-up: fonts, pictures, a
// virus scanner) finds the connection made and the server's answer waiting when it looks again.
// The connection opens: the limit is the server's time to answer the request, and the request
// only goes out once the thread sees the connection. (Before, the limit ran from open() and
// expired during the thread's own wait: "no answer to the upgrade request".)
TEST(WebSocketClientTest, AThreadBusyPastTheLimitStillOpens)
{
    ScriptedServer server;
    Client client;
    client.socket.setHandshakeTimeout(200);
    client.socket.open(server.url());
    QThread::msleep(600);
    ASSERT_TRUE(client.waitOpened()) << qPrintable(client.socket.errorString());
    EXPECT_EQ(client.ended.size(), 0);
    ASSERT_TRUE(server.waitForUpgrade());

    // A server that never answers is still given up on, the limit after the request.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    Client waiting;
    waiting.socket.setHandshakeTimeout(200);
    waiting.socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(silent.serverPort())));
    QThread::msleep(600);
    ASSERT_TRUE(waiting.waitEnded());
    EXPECT_EQ(waiting.opened.size(), 0);
    EXPECT_TRUE(waiting.socket.errorString().contains(QLatin1String("no answer to the upgrade request")))
        << qPrintable(waiting.socket.errorString());
}

TEST(WebSocketClientTest, FailedOpeningsAreReportedOnceAndLater)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QUrl closedUrl(QStringLiteral("ws://127.0.0.1:%1").arg(closed.serverPort()));
    closed.close();
    ScriptedServer refusing(ScriptedServer::Answer::versionRefused);
    ScriptedServer wrongKey(ScriptedServer::Answer::wrongAccept);
    struct Case {
        const char* name;
        QUrl url;
        const char* reason;
    };
    const Case cases[] = {
        { "closed port", closedUrl, "" },
        { "upgrade refused", refusing.url(), "426 Upgrade Required" },
        { "accept for another key", wrongKey.url(), "does not match the key" },
        { "not a ws address", QUrl(QStringLiteral("wss://127.0.0.1:1974")), "not a ws:// address" },
    };
    for (const Case& c : cases) {
        Client client;
        client.socket.open(c.url);
        EXPECT_EQ(client.ended.size(), 0) << c.name << ": reported from inside open()";
        ASSERT_TRUE(client.waitEnded()) << c.name;
        QTest::qWait(50);
        EXPECT_EQ(client.ended.size(), 1) << c.name;
        EXPECT_EQ(client.opened.size(), 0) << c.name;
        EXPECT_FALSE(client.socket.errorString().isEmpty()) << c.name;
        EXPECT_TRUE(client.socket.errorString().contains(QLatin1String(c.reason))) << c.name << ": "
                                                                                   << qPrintable(client.socket.errorString());
    }
}

#ifdef TUNNIX_TEST_QT_WEBSOCKETS
// Qt's own WebSocket server as an independent peer: long messages both ways and a close code.
TEST(WebSocketClientTest, InteroperatesWithQtsWebSocketServer)
{
    QWebSocketServer server(QStringLiteral("peer"), QWebSocketServer::NonSecureMode);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QPointer<QWebSocket> peer;
    QStringList received;
    QObject::connect(&server, &QWebSocketServer::newConnection, &server, [&] {
        peer = server.nextPendingConnection();
        // An accepted connection has no owner until given one; the server takes it along.
        peer->setParent(&server);
        QObject::connect(peer, &QWebSocket::textMessageReceived, peer, [&](const QString& text) {
            received.append(text);
            peer->sendTextMessage(text);
        });
    });
    Client client;
    client.socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server.serverPort())));
    ASSERT_TRUE(client.waitOpened());
    const QString longLine(100000, u'가');
    client.socket.sendText(QStringLiteral("short"));
    client.socket.sendText(longLine);
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.texts.size() == 2; }, waitMs));
    EXPECT_EQ(received, QStringList({ QStringLiteral("short"), longLine }));
    EXPECT_EQ(client.texts[1][0].toString(), longLine);
    ASSERT_TRUE(peer);
    QSignalSpy peerGone(peer.data(), &QWebSocket::disconnected);
    client.socket.close(1000, QStringLiteral("done"));
    ASSERT_TRUE(client.waitEnded());
    ASSERT_TRUE(peerGone.size() == 1 || peerGone.wait(waitMs));
    EXPECT_EQ(peer->closeCode(), QWebSocketProtocol::CloseCodeNormal);
    EXPECT_EQ(peer->closeReason(), QStringLiteral("done"));
    EXPECT_TRUE(client.socket.errorString().isEmpty()) << qPrintable(client.socket.errorString());
}
#endif
