#include "support/chat_server_fixture.h"

#include "client_gate.h"
#include "websocket/websocket_frame.h"

#include <QElapsedTimer>
#include <QTcpSocket>

namespace {

const QByteArray upgradeRequest = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                  "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";

// A masked client frame of up to 125 bytes.
QByteArray maskedFrame(int firstByte, QByteArrayView payload, bool masked = true)
{
    QByteArray frame;
    frame.append(char(firstByte));
    frame.append(char((masked ? 0x80 : 0) | int(payload.size())));
    if (masked)
        frame.append(QByteArray(4, '\0'));
    return frame + payload.toByteArray();
}

// A bare TCP peer that writes what the test says and keeps everything the server sends.
class BarePeer {
public:
    explicit BarePeer(const QUrl& url)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] { received += socket.readAll(); });
        socket.connectToHost(url.host(), quint16(url.port()));
    }

    bool waitForConnected() { return socket.waitForConnected(TestClient::waitLimitMs); }
    bool waitForBytes(QByteArrayView bytes)
    {
        return QTest::qWaitFor([&] { return received.contains(bytes); }, TestClient::waitLimitMs);
    }
    bool waitUntilDisconnected(int limitMs = TestClient::waitLimitMs)
    {
        return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, limitMs);
    }

    QTcpSocket socket;
    QByteArray received;
};

} // namespace

using ClientSocketTest = ChatServerFixture;

// A request that is not a WebSocket upgrade gets a plain HTTP refusal, the operator a line,
// and the server no client.
TEST_F(ClientSocketTest, ANonWebSocketRequestIsRefusedWithAnHttpErrorAndLogged)
{
    BarePeer peer(server->url());
    ASSERT_TRUE(peer.waitForConnected());
    peer.socket.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_TRUE(peer.waitUntilDisconnected());
    EXPECT_TRUE(peer.received.startsWith("HTTP/1.1 400 Bad Request\r\n")) << peer.received.constData();
    EXPECT_EQ(logLinesWith({ QStringLiteral("refuse connection from 127.0.0.1:"), QStringLiteral("not a WebSocket upgrade") }).size(), 1)
        << log.join(u'\n').toStdString();
    EXPECT_EQ(server->clientCount(), 0);
    // The server goes on serving real clients.
    Clients clients = connectClients(1);
    clients[0]->socket().sendText(QStringLiteral("still here"));
    ASSERT_TRUE(clients[0]->waitForReceived(1));
}

// A client may send its first line in the same packet as its upgrade request.
TEST_F(ClientSocketTest, ALineSentRightBehindTheRequestIsRelayed)
{
    Clients listeners = connectClients(1);
    BarePeer peer(server->url());
    ASSERT_TRUE(peer.waitForConnected());
    peer.socket.write(upgradeRequest + maskedFrame(0x81, "first words"));
    ASSERT_TRUE(peer.waitForBytes("HTTP/1.1 101 Switching Protocols\r\n"));
    EXPECT_TRUE(peer.received.contains("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"));
    ASSERT_TRUE(listeners[0]->waitForReceived(1));
    EXPECT_EQ(listeners[0]->received(), QStringList { QStringLiteral("first words") });
    EXPECT_TRUE(peer.waitForBytes(textFrame("first words")));
}

// A frame a client may not send (here unmasked) ends that client with a close frame saying
// why; the others chat on.
TEST_F(ClientSocketTest, AFrameBreakingTheProtocolClosesThatClientWithCode1002)
{
    Clients others = connectClients(1);
    BarePeer peer(server->url());
    ASSERT_TRUE(peer.waitForConnected());
    peer.socket.write(upgradeRequest);
    ASSERT_TRUE(peer.waitForBytes("\r\n\r\n"));
    ASSERT_TRUE(waitForClientCount(2));
    peer.socket.write(maskedFrame(0x81, "not masked", false));
    // The close frame: code 1002 and the reason.
    ASSERT_TRUE(peer.waitForBytes(QByteArray("\x03\xEA", 2) + "unmasked frame from a client"));
    peer.socket.write(maskedFrame(0x88, QByteArray("\x03\xEA", 2)));
    ASSERT_TRUE(peer.waitUntilDisconnected());
    ASSERT_TRUE(waitForClientCount(1));
    EXPECT_EQ(logLinesWith({ QStringLiteral("disconnect #2"), QStringLiteral("dropped: unmasked frame from a client") }).size(), 1)
        << log.join(u'\n').toStdString();
    others[0]->socket().sendText(QStringLiteral("on we go"));
    ASSERT_TRUE(others[0]->waitForReceived(1));
    EXPECT_FALSE(peer.received.contains("not masked"));
}

// A client's ping is answered with its own payload.
TEST_F(ClientSocketTest, AClientsPingIsAnsweredWithItsPayload)
{
    BarePeer peer(server->url());
    ASSERT_TRUE(peer.waitForConnected());
    peer.socket.write(upgradeRequest);
    ASSERT_TRUE(peer.waitForBytes("\r\n\r\n"));
    peer.socket.write(maskedFrame(0x89, "are you there?"));
    EXPECT_TRUE(peer.waitForBytes(pongFrame("are you there?")));
}

// A connection that never sends its upgrade request is cut once the handshake time is up,
// and a connection that sent half of one is cut too.
TEST_F(ClientSocketTest, AHandshakeThatNeverEndsIsCut)
{
    BarePeer silent(server->url());
    BarePeer half(server->url());
    ASSERT_TRUE(silent.waitForConnected());
    ASSERT_TRUE(half.waitForConnected());
    half.socket.write(upgradeRequest.first(40));
    QElapsedTimer clock;
    clock.start();
    const int limitMs = ClientGate::handshakeTimeoutMs * 2;
    ASSERT_TRUE(silent.waitUntilDisconnected(limitMs));
    ASSERT_TRUE(half.waitUntilDisconnected(limitMs));
    EXPECT_GE(clock.elapsed(), ClientGate::handshakeTimeoutMs - 1000);
    EXPECT_TRUE(silent.received.isEmpty());
    EXPECT_EQ(server->clientCount(), 0);
}
