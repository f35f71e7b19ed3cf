#include "fan_out.h"
#include "support/test_support.h"
#include "websocket/client_socket.h"
#include "websocket/websocket_frame.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int waitLimitMs = 10000;

const QByteArray upgradeRequest = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                  "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";

// The client end of one connection: it keeps every text payload the server sent, in order.
struct Peer {
    QTcpSocket socket;
    QByteArray bytes;
    bool upgraded = false;
    bool reading = true;
    std::vector<QByteArray> lines;

    void take()
    {
        if (!reading)
            return;
        bytes += socket.readAll();
        if (!upgraded) {
            const qsizetype end = bytes.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            upgraded = bytes.startsWith("HTTP/1.1 101");
            bytes.remove(0, end + 4);
        }
        // Server frames of the test: unmasked text with a 7- or 16-bit length.
        while (bytes.size() >= 2) {
            const int code = quint8(bytes[1]) & 0x7F;
            const qsizetype header = code == 126 ? 4 : 2;
            if (bytes.size() < header)
                return;
            const qsizetype length = code == 126 ? (quint8(bytes[2]) << 8 | quint8(bytes[3])) : code;
            if (bytes.size() < header + length)
                return;
            lines.push_back(bytes.mid(header, length));
            bytes.remove(0, header + length);
        }
    }
};

class FanOutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    }

    // Opens `count` connections through the WebSocket handshake; the server ends get a small
    // send buffer so that a peer that stops reading soon leaves bytes waiting in Qt's buffer.
    void open(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto peer = std::make_unique<Peer>();
            Peer* raw = peer.get();
            QObject::connect(&peer->socket, &QTcpSocket::readyRead, &peer->socket, [raw] { raw->take(); });
            peer->socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
            peer->socket.connectToHost(QHostAddress::LocalHost, listener.serverPort());
            ASSERT_TRUE(peer->socket.waitForConnected(waitLimitMs));
            ASSERT_TRUE(listener.waitForNewConnection(waitLimitMs));
            QTcpSocket* tcp = listener.nextPendingConnection();
            tcp->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 4096);
            sockets.push_back(new ClientSocket(tcp, 1 << 20, &owner));
            peer->socket.write(upgradeRequest);
            peers.push_back(std::move(peer));
        }
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return std::all_of(peers.begin(), peers.end(), [](const auto& peer) { return peer->upgraded; })
                    && std::all_of(sockets.begin(), sockets.end(), [](ClientSocket* socket) {
                           return socket->state() == ClientSocket::State::open;
                       });
            },
            waitLimitMs));
    }

    QTcpServer listener;
    QObject owner;
    std::vector<ClientSocket*> sockets;
    std::vector<std::unique_ptr<Peer>> peers;
};

} // namespace

// Lines fanned out over two threads reach every peer whole and in order, also a peer that
// stopped reading for a while, whose bytes had to wait in Qt's buffer in between: those go
// through the server's own thread, behind what the system had already taken.
TEST_F(FanOutTest, EveryPeerGetsEveryLineInOrderAlsoAfterItsBytesHadToWait)
{
    if (runningUnderWine())
        GTEST_SKIP() << "Wine takes every byte a socket is given, whatever the peer leaves unread, so no bytes ever wait "
                        "in Qt's buffer and the server never sees a client fall behind";
    open(40);
    Peer& slow = *peers[37];
    slow.reading = false;
    // Qt stops taking bytes from the system once this much waits unread.
    slow.socket.setReadBufferSize(1024);
    ClientSocket& slowSocket = *sockets[37];

    // At least 400 lines, and on until the slow peer's bytes have waited in Qt's buffer for 50 of
    // them: how much the system takes before that depends on the machine (and on how fast the
    // test runs, under a sanitizer say).
    constexpr int leastLines = 400;
    constexpr int mostLines = 5000;
    int lines = 0;
    int waitedInQt = 0;
    for (; lines < mostLines && (lines < leastLines || waitedInQt < 50); ++lines) {
        const QByteArray line = QByteArray::number(lines).rightJustified(6, '0') + QByteArray(300, char('a' + lines % 26));
        // A crowd of 2 sends every batch through both threads.
        fanOut(textFrame(line), sockets, 2);
        waitedInQt += slowSocket.bytesToWrite() > 0 ? 1 : 0;
        QCoreApplication::processEvents();
    }
    ASSERT_GE(waitedInQt, 50) << "the slow peer's bytes never had to wait in Qt's buffer in " << lines << " lines";
    slow.reading = true;
    slow.socket.setReadBufferSize(0);
    slow.take();

    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(peers.begin(), peers.end(), [&](const auto& peer) { return peer->lines.size() >= size_t(lines); }); },
        waitLimitMs));
    for (size_t p = 0; p < peers.size(); ++p) {
        ASSERT_EQ(peers[p]->lines.size(), size_t(lines)) << "peer " << p;
        for (int i = 0; i < lines; ++i)
            ASSERT_TRUE(peers[p]->lines[size_t(i)].startsWith(QByteArray::number(i).rightJustified(6, '0'))) << "peer " << p << " line " << i;
    }
}
