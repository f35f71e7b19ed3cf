/*
 * Runs ChatSocket against a loopback server and follows it through its states: opening, open and
 * ended. Lines sent while opening are queued, lines sent while open go out, and lines sent after
 * the end are refused. Progress needs a running event loop, so the tests wait with qWaitFor before
 * they judge a result. The captured console is part of the contract: a lost or refused connection
 * costs one line, a close by the client none. A table at the end checks the text form of binary
 * messages without a connection.
 */
#include "support/console_capture.h"
#include "support/loopback_server.h"

#include "platform/chat_socket.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// An upper limit, not a delay: qWaitFor runs the event loop and returns once its condition holds,
// so the full time is spent only when a test is failing.
constexpr int waitLimitMs = 10000;

class ChatSocketTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test waits for a server
    // that is not there.
    void SetUp() override { ASSERT_TRUE(server.isListening()); }

    // A socket whose connection is open and accepted by the loopback server.
    std::unique_ptr<ChatSocket> openSocket()
    {
        auto socket = std::make_unique<ChatSocket>(server.url());
        // Read before the waits below run the event loop, so the new connection is the one peer
        // more that waitForPeers asks for. Both waits are needed: the client can be open before
        // the server has listed its peer, and callers use peers().first() straight away.
        const int peersBefore = int(server.peers().size());
        EXPECT_TRUE(QTest::qWaitFor([&] { return socket->state() == ChatSocket::State::open; }, waitLimitMs));
        EXPECT_TRUE(server.waitForPeers(peersBefore + 1));
        return socket;
    }

    // Returns once at least count lines have arrived, so a test that must rule out extra lines
    // compares the whole list afterwards.
    bool waitForReceived(int count)
    {
        return QTest::qWaitFor([&] { return server.received().size() >= count; }, waitLimitMs);
    }

    QString serverText() const { return server.url().toString(); }

    // Built before the server and destroyed after it, so lines written while the server goes down
    // are still captured.
    ConsoleCapture console;
    LoopbackServer server;
};

TEST_F(ChatSocketTest, LinesSentWhileOpeningGoOutInOrderOnceOpen)
{
    ChatSocket socket(server.url());
    // No event loop runs between the constructor and the three sends, so the connection cannot
    // open in between and the lines have to be queued.
    ASSERT_EQ(socket.state(), ChatSocket::State::opening);
    EXPECT_EQ(socket.sendText(QStringLiteral("first")), ChatSocket::SendResult::queued);
    EXPECT_EQ(socket.sendText(QStringLiteral("둘째")), ChatSocket::SendResult::queued);
    EXPECT_EQ(socket.sendText(QString()), ChatSocket::SendResult::queued);

    ASSERT_TRUE(waitForReceived(3));
    EXPECT_EQ(socket.state(), ChatSocket::State::open);
    EXPECT_EQ(socket.sendText(QStringLiteral("fourth")), ChatSocket::SendResult::sent);
    ASSERT_TRUE(waitForReceived(4));
    EXPECT_EQ(server.received(),
        QStringList({ QStringLiteral("first"), QStringLiteral("둘째"), QString(), QStringLiteral("fourth") }));
    EXPECT_TRUE(console.lines().isEmpty());
}

TEST_F(ChatSocketTest, DeliversTextAndBinaryMessagesInOrderOfArrival)
{
    auto socket = openSocket();
    QStringList messages;
    QObject::connect(socket.get(), &ChatSocket::messageReceived,
        [&](const QString& message) { messages.append(message); });

    // Text and binary messages alternate, so handling one kind apart from the other would show as
    // a changed order. The bytes 1, 2, 3 must arrive as the text "[1, 2, 3]".
    ClientSocket* peer = server.peers().first();
    peer->sendText(QStringLiteral("안녕"));
    sendBinary(*peer, QByteArray("\x01\x02\x03"));
    peer->sendText(QStringLiteral("\x1b[2J"));
    sendBinary(*peer, QByteArray());
    peer->sendText(QStringLiteral("last"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.size() >= 5; }, waitLimitMs));
    // Messages arrive raw; making them safe for a terminal is the console's job.
    EXPECT_EQ(messages, QStringList({ QStringLiteral("안녕"), QStringLiteral("[1, 2, 3]"), QStringLiteral("\x1b[2J"), QStringLiteral("[]"), QStringLiteral("last") }));
}

// Two ways for a server to leave: a WebSocket close with code 1000, a normal closure, or an abort
// that cuts the connection without a closing handshake. The client must report both in the same
// way.
enum class ServerEnding { closeHandshake,
    droppedConnection };

class ChatSocketServerEndsTest : public ChatSocketTest,
                                 public ::testing::WithParamInterface<ServerEnding> { };

TEST_P(ChatSocketServerEndsTest, EndsWithOneConsoleLineAndRefusesLaterLines)
{
    auto socket = openSocket();
    // Attached after the socket is open, so the change from opening to open is not counted and the
    // one expected signal is the end.
    QSignalSpy stateSpy(socket.get(), &ChatSocket::stateChanged);
    ClientSocket* peer = server.peers().first();
    if (GetParam() == ServerEnding::closeHandshake)
        peer->close(1000, {});
    else
        peer->abort();

    ASSERT_TRUE(QTest::qWaitFor([&] { return socket->state() == ChatSocket::State::ended; }, waitLimitMs));
    // Runs what is still pending after the state change, so that a second console line or signal
    // would show up in the counts below.
    QCoreApplication::processEvents();
    ASSERT_EQ(console.lines().size(), 1) << console.lines().join(u'|').toStdString();
    EXPECT_TRUE(console.lines().first().startsWith(QStringLiteral("chat - connection to ") + serverText()))
        << console.lines().first().toStdString();
    ASSERT_EQ(stateSpy.size(), 1);
    EXPECT_EQ(stateSpy.first().first().value<ChatSocket::State>(), ChatSocket::State::ended);
    EXPECT_EQ(socket->sendText(QStringLiteral("too late")), ChatSocket::SendResult::notConnected);
}

INSTANTIATE_TEST_SUITE_P(Endings, ChatSocketServerEndsTest,
    ::testing::Values(ServerEnding::closeHandshake, ServerEnding::droppedConnection),
    [](const auto& info) {
        return info.param == ServerEnding::closeHandshake ? "CloseHandshake" : "DroppedConnection";
    });

// Finds a port where nothing listens by taking a free one and giving it back at once.
quint16 unusedPort()
{
    QTcpServer probe;
    // Port 0 asks the system to pick a free port. It also serves as the failure value, since a
    // listening server has a real port number.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

TEST_F(ChatSocketTest, RefusedConnectionWritesOneLineAndDropsHeldBackLines)
{
    const quint16 port = unusedPort();
    ASSERT_NE(port, 0);
    const QString address = QStringLiteral("ws://127.0.0.1:%1").arg(port);
    // The braces matter: with round brackets this would declare a function that takes a QUrl named
    // address.
    ChatSocket socket { QUrl(address) };
    // The refusal is not known yet, so the line is accepted; queued is no promise that it will be
    // delivered.
    EXPECT_EQ(socket.sendText(QStringLiteral("never sent")), ChatSocket::SendResult::queued);

    ASSERT_TRUE(QTest::qWaitFor([&] { return socket.state() == ChatSocket::State::ended; }, waitLimitMs));
    QCoreApplication::processEvents();
    ASSERT_EQ(console.lines().size(), 1) << console.lines().join(u'|').toStdString();
    const QString prefix = QStringLiteral("chat - cannot connect to %1: ").arg(address);
    EXPECT_TRUE(console.lines().first().startsWith(prefix)) << console.lines().first().toStdString();
    EXPECT_GT(console.lines().first().size(), prefix.size()) << "the reason is missing";
    EXPECT_EQ(socket.sendText(QStringLiteral("later")), ChatSocket::SendResult::notConnected);
}

// A socket whose server went away connects again when asked, to the same server, and holds
// lines back again meanwhile; asked while opening or open, it does nothing.
TEST_F(ChatSocketTest, ReopenAfterTheEndConnectsAgainToTheSameServer)
{
    auto socket = openSocket();
    // Asked while open, reopen must leave the connection alone; the peer count near the end would
    // show an extra one.
    socket->reopen();
    EXPECT_EQ(socket->state(), ChatSocket::State::open);
    server.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket->state() == ChatSocket::State::ended; }, waitLimitMs));

    // This attempt fails because the server is stopped. It must still pass through opening, take a
    // line into the queue and drop that line when the attempt ends.
    socket->reopen();
    ASSERT_EQ(socket->state(), ChatSocket::State::opening);
    socket->reopen();
    EXPECT_EQ(socket->sendText(QStringLiteral("held")), ChatSocket::SendResult::queued);
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket->state() == ChatSocket::State::ended; }, waitLimitMs))
        << "the server is still away";
    EXPECT_EQ(socket->sendText(QStringLiteral("dropped")), ChatSocket::SendResult::notConnected);

    ASSERT_TRUE(server.start());
    socket->reopen();
    EXPECT_EQ(socket->sendText(QStringLiteral("again")), ChatSocket::SendResult::queued);
    ASSERT_TRUE(waitForReceived(1));
    EXPECT_EQ(socket->state(), ChatSocket::State::open);
    // The two are the peer from openSocket and the one from the last reopen; the attempt made
    // while the server was away adds none.
    EXPECT_EQ(server.peers().size(), 2) << "one connection per reopen that reached the server";
    // Leaves time for something unwanted to arrive. The line "held" belonged to the failed attempt
    // and must not come out on the new connection.
    QTest::qWait(200);
    EXPECT_EQ(server.received(), QStringList { QStringLiteral("again") });
}

TEST_F(ChatSocketTest, CloseTwiceEndsOnceWithoutReportingAFailure)
{
    auto socket = openSocket();
    QSignalSpy stateSpy(socket.get(), &ChatSocket::stateChanged);
    socket->close();
    socket->close();

    // No event loop has run since close, so the state must change within the call and not wait for
    // the server's answer.
    EXPECT_EQ(socket->state(), ChatSocket::State::ended);
    EXPECT_EQ(stateSpy.size(), 1);
    EXPECT_EQ(socket->sendText(QStringLiteral("after close")), ChatSocket::SendResult::notConnected);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.disconnectedCount() == 1; }, waitLimitMs));
    EXPECT_TRUE(console.lines().isEmpty()) << console.lines().join(u'|').toStdString();
}

TEST_F(ChatSocketTest, CloseWhileOpeningDropsHeldBackLines)
{
    ChatSocket early(server.url());
    EXPECT_EQ(early.sendText(QStringLiteral("dropped")), ChatSocket::SendResult::queued);
    // Closing before the connection is open must end the socket at once and empty its queue.
    early.close();
    EXPECT_EQ(early.state(), ChatSocket::State::ended);

    // A second connection's line proves the server has had time to see anything from the first.
    auto later = openSocket();
    later->sendText(QStringLiteral("marker"));
    ASSERT_TRUE(waitForReceived(1));
    EXPECT_EQ(server.received(), QStringList({ QStringLiteral("marker") }));
}

TEST_F(ChatSocketTest, DestructorClosesTheConnection)
{
    auto socket = openSocket();
    // The socket is gone after this, so the server's count of disconnections has to show that the
    // connection was closed.
    socket.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.disconnectedCount() == 1; }, waitLimitMs));
    EXPECT_TRUE(console.lines().isEmpty()) << console.lines().join(u'|').toStdString();
}

TEST_F(ChatSocketTest, MessageOfTheSizeLimitIsDelivered)
{
    auto socket = openSocket();
    QStringList messages;
    QObject::connect(socket.get(), &ChatSocket::messageReceived,
        [&](const QString& message) { messages.append(message); });
    // Exactly at the limit, which is therefore inclusive. The letter x takes one byte in UTF-8, so
    // the length is the same in characters and in bytes.
    const QString largest(ChatSocket::maxIncomingMessageSize, u'x');
    server.peers().first()->sendText(largest);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, waitLimitMs));
    EXPECT_EQ(messages.first().size(), largest.size());
    EXPECT_EQ(socket->state(), ChatSocket::State::open);
}

// A message over the limit is never handed on: the connection ends instead, with one line.
TEST_F(ChatSocketTest, OversizedMessageEndsTheConnectionWithoutDeliveringIt)
{
    auto socket = openSocket();
    QStringList messages;
    QObject::connect(socket.get(), &ChatSocket::messageReceived,
        [&](const QString& message) { messages.append(message); });
    ClientSocket* peer = server.peers().first();
    peer->sendText(QStringLiteral("before"));
    // One character over the limit. The small message sent behind it must not be delivered either,
    // while the one before it must be.
    peer->sendText(QString(ChatSocket::maxIncomingMessageSize + 1, u'x'));
    peer->sendText(QStringLiteral("after"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return socket->state() == ChatSocket::State::ended; }, waitLimitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(messages, QStringList({ QStringLiteral("before") }));
    ASSERT_EQ(console.lines().size(), 1) << console.lines().join(u'|').toStdString();
    EXPECT_TRUE(console.lines().first().startsWith(QStringLiteral("chat - connection to ") + serverText()))
        << console.lines().first().toStdString();
}

struct BinaryCase {
    const char* name;
    QByteArray bytes;
    QString expected;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const BinaryCase& row, std::ostream* out)
{
    *out << row.name;
}

class ChatSocketBinaryTextFormTest : public ::testing::TestWithParam<BinaryCase> { };

TEST_P(ChatSocketBinaryTextFormTest, ListsByteValuesInDecimal)
{
    EXPECT_EQ(binaryTextForm(GetParam().bytes), GetParam().expected);
}

// The single zero byte is built from a count and a value, because a QByteArray made from a literal
// without a length stops at the first NUL and would be empty. "hi" must give 104 and 105, so bytes
// that happen to be readable are still listed as numbers.
const BinaryCase binaryCases[] = {
    { "Empty", QByteArray(), QStringLiteral("[]") },
    { "OneZeroByte", QByteArray(1, '\0'), QStringLiteral("[0]") },
    { "Small", QByteArray("\x01\x02\x03"), QStringLiteral("[1, 2, 3]") },
    // Bytes above 127 are negative as char; they must still read as 128..255.
    { "HighBytesUnsigned", QByteArray("\xff\x80\x7f"), QStringLiteral("[255, 128, 127]") },
    { "TextBytesAreNotDecoded", QByteArray("hi"), QStringLiteral("[104, 105]") },
};

INSTANTIATE_TEST_SUITE_P(Table, ChatSocketBinaryTextFormTest, ::testing::ValuesIn(binaryCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
