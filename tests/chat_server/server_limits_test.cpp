/*
 * Drives a chat server past one limit at a time and checks both sides of the result: the offending
 * client is refused or dropped, and the others carry on. Each fixture class overrides limits() to
 * make its own limit small enough to reach quickly, while the rate test keeps the defaults.
 * Well-behaved clients are TestClients; RawClient plays peers that do not read or do not answer
 * pings. Log checks name clients by number, which follows the order of connecting, so that order
 * matters in each test.
 */
#include "support/chat_server_fixture.h"
#include "support/raw_client.h"
#include "support/test_support.h"

#include <QElapsedTimer>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class ServerLimitsBackPressureTest : public ChatServerFixture {
protected:
    // One line of this test is about 100 KiB, so a single line left waiting already exceeds the 64
    // KiB limit. The rate and burst are raised to 1000 so that the 120 lines are not refused for
    // their speed instead.
    ServerLimits limits() const override
    {
        ServerLimits limits;
        limits.maxUnsentBytes = 64 * 1024;
        limits.linesPerSecond = 1000;
        limits.lineBurst = 1000;
        return limits;
    }
};

// A reader that stops reading holds the kernel's buffers (a few MiB on loopback) and then the
// server's; past the limit it is dropped, and the clients that read get every line.
TEST_F(ServerLimitsBackPressureTest, AClientThatNeverReadsIsDroppedAndTheOthersGetEverything)
{
    if (runningUnderWine())
        GTEST_SKIP() << "Wine takes every byte a socket is given, whatever the peer leaves unread, so no bytes ever wait "
                        "in Qt's buffer and the server never sees a client fall behind";
    Clients clients = connectClients(2);
    TestClient& sender = *clients[0];
    TestClient& reader = *clients[1];
    // Connected third, which makes it #3 in the log.
    RawClient stuck(server->url(), RawClient::Behaviour::neverReads);
    ASSERT_TRUE(stuck.handshake());
    ASSERT_TRUE(waitForClientCount(3));

    // 120 lines of 100 KiB come to nearly 12 MiB for each client, more than the kernel's buffers
    // hold, so the rest has to pile up in the server.
    constexpr int lineCount = 120;
    const QString filler(100 * 1024, u'x');
    for (int i = 0; i < lineCount; ++i)
        sender.socket().sendText(QString::number(i) + u' ' + filler);

    ASSERT_TRUE(waitForClientCount(2)) << "the client that never reads was kept";
    EXPECT_EQ(logLinesWith({ QStringLiteral("disconnect #3"), QStringLiteral("bytes unsent") }).size(), 1) << log.join(u'\n').toStdString();
    for (TestClient* client : { &reader, &sender }) {
        ASSERT_TRUE(client->waitForReceived(lineCount));
        for (int i = 0; i < lineCount; ++i)
            ASSERT_TRUE(client->received()[i].startsWith(QString::number(i) + u' ')) << "line " << i;
    }
    // The end of the connection lies behind bytes still queued for this socket, so the client has
    // to start reading before it can see it.
    stuck.startReading();
    EXPECT_TRUE(stuck.waitUntilDisconnected()) << "the TCP connection itself must end too";
}

class ServerLimitsRateTest : public ChatServerFixture { };

// Default limits: 20 lines a second, 40 at once.
TEST_F(ServerLimitsRateTest, AFlooderIsHeldToItsRateWhileOthersGetThrough)
{
    Clients clients = connectClients(3);
    TestClient& flooder = *clients[0];
    TestClient& quiet = *clients[1];
    TestClient& observer = *clients[2];
    // Started before the first line, so the measured time covers the whole flood and the upper
    // bound below is never too tight.
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 2000; ++i)
        flooder.socket().sendText(QStringLiteral("flood %1").arg(i));
    quiet.socket().sendText(QStringLiteral("quiet hello"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return observer.received().contains(QStringLiteral("quiet hello")); },
        TestClient::waitLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !flooder.received().filter(QStringLiteral("전송 거부: ")).isEmpty(); },
        TestClient::waitLimitMs));
    const double seconds = double(clock.elapsed()) / 1000.0;
    const qsizetype floodLines = observer.received().filter(QStringLiteral("flood ")).size();
    EXPECT_GE(floodLines, 40) << "the burst passes";
    // The burst plus 20 lines for each second, with one second to spare. After 0.5 s that allows
    // 40 + 20 * 1.5 = 70 of the 2000 lines.
    EXPECT_LE(floodLines, 40 + qsizetype(20 * (seconds + 1))) << "over " << seconds << " s";
    const QStringList refusals = flooder.received().filter(QStringLiteral("전송 거부: "));
    // The cast drops the fraction: 0.5 s allows one refusal and 2.3 s allows three.
    EXPECT_LE(refusals.size(), qsizetype(seconds) + 1) << "at most one refusal a second";
    // A refusal must read as plain text; the login command and its answer start with these two
    // characters.
    EXPECT_FALSE(refusals.first().startsWith(u'<') || refusals.first().startsWith(u'>'));
    EXPECT_FALSE(logLinesWith({ QStringLiteral("refuse #1 lines"), QStringLiteral("over 20") }).isEmpty());

    // The flooder is refused, not dropped: once its bucket has filled again it chats as before.
    EXPECT_EQ(server->clientCount(), 3);
    // 1100 ms at 20 lines a second earns about 22 lines, and the next step needs one.
    QTest::qWait(1100);
    flooder.socket().sendText(QStringLiteral("calm again"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return observer.received().contains(QStringLiteral("calm again")); },
        TestClient::waitLimitMs));
}

class ServerLimitsPingTest : public ChatServerFixture {
protected:
    ServerLimits limits() const override
    {
        // A silent peer is given up roughly 400 ms after connecting: 100 ms to the ping and 300 ms
        // for the answer.
        ServerLimits limits;
        limits.pingInterval = 100ms;
        limits.pingTimeout = 300ms;
        return limits;
    }
};

TEST_F(ServerLimitsPingTest, ADeadPeerIsDroppedAndALiveIdleClientIsKept)
{
    Clients live = connectClients(1);
    RawClient dead(server->url(), RawClient::Behaviour::ignoresPings);
    ASSERT_TRUE(dead.handshake());
    ASSERT_TRUE(waitForClientCount(2));

    // The live client has been pinged for as long as the dead one, and answered.
    ASSERT_TRUE(waitForClientCount(1)) << "the peer that never answers a ping was kept";
    EXPECT_EQ(logLinesWith({ QStringLiteral("disconnect #2"), QStringLiteral("no answer to a ping") }).size(), 1);
    EXPECT_TRUE(dead.waitUntilDisconnected());
    ASSERT_EQ(live[0]->socket().state(), WebSocketClient::State::open);
    live[0]->socket().sendText(QStringLiteral("still here"));
    ASSERT_TRUE(live[0]->waitForReceived(1));
    // The exact list also shows that the pings never appeared as chat lines.
    EXPECT_EQ(live[0]->received(), QStringList({ QStringLiteral("still here") }));
}

class ServerLimitsFullTest : public ChatServerFixture {
protected:
    ServerLimits limits() const override
    {
        ServerLimits limits;
        limits.maxConnections = 2;
        return limits;
    }
};

TEST_F(ServerLimitsFullTest, ArrivalsPastTheLimitAreToldWhyAndTheOthersStay)
{
    Clients clients = connectClients(2);
    // The server completes the handshake even when it is full, because only an open WebSocket can
    // carry the explanation and the close reason.
    TestClient late(server->url());
    ASSERT_TRUE(late.waitForReceived(1));
    EXPECT_TRUE(late.received().first().startsWith(QStringLiteral("접속 거부: "))) << late.received().first().toStdString();
    ASSERT_TRUE(late.waitUntilClosed());
    // 1008 is the WebSocket close code for a policy violation.
    EXPECT_EQ(late.socket().closeCode(), quint16(1008));
    EXPECT_EQ(late.socket().closeReason(), QStringLiteral("server full"));
    EXPECT_EQ(server->clientCount(), 2);
    EXPECT_EQ(logLinesWith({ QStringLiteral("refuse connection"), QStringLiteral("(limit)") }).size(), 1);

    // A client that leaves frees its place for the next arrival.
    clients[0]->socket().close();
    ASSERT_TRUE(waitForClientCount(1));
    Clients later = connectClients(1);
    later[0]->socket().sendText(QStringLiteral("my turn"));
    ASSERT_TRUE(clients[1]->waitForReceived(1));
    // Nothing but the chat line: the refused client and the departure were not announced to those
    // who stayed.
    EXPECT_EQ(clients[1]->received(), QStringList({ QStringLiteral("my turn") }));
}

struct LogCase {
    const char* name;
    bool contents;
};

// ChatServerFixture is already a test class, so only the parameter interface is added. GetParam()
// is usable inside limits() because the parameter is set before the fixture is built.
class ServerLimitsLogTest : public ChatServerFixture, public ::testing::WithParamInterface<LogCase> {
protected:
    ServerLimits limits() const override
    {
        ServerLimits limits;
        limits.logContents = GetParam().contents;
        return limits;
    }
};

TEST_P(ServerLimitsLogTest, OneLinePerEventAndTextsOnlyWhenAsked)
{
    {
        // The inner scope destroys the client, so that its disconnect is in the log before the
        // checks.
        Clients clients = connectClients(1);
        // An accepted login, a text with a terminal escape character, and a login with an empty
        // name, which is refused. Each brings the client one line, hence the wait for three.
        for (const char* line : { "<login:kim", "secret \x1b[31mred", "<login:" })
            clients[0]->socket().sendText(QString::fromUtf8(line));
        ASSERT_TRUE(clients[0]->waitForReceived(3));
    }
    ASSERT_TRUE(waitForClientCount(0));
    // These events are logged in both modes; the setting decides only whether names and texts are
    // shown.
    for (const char* event : { "connect #1 from 127.0.0.1:", "login #1", "refuse #1 login", "disconnect #1 (" })
        EXPECT_EQ(logLinesWith({ QString::fromUtf8(event) }).size(), 1) << event << "\n"
                                                                        << log.join(u'\n').toStdString();
    if (GetParam().contents) {
        EXPECT_EQ(logLinesWith({ QStringLiteral("login #1 as \"kim\"") }).size(), 1);
        EXPECT_EQ(logLinesWith({ QStringLiteral("line #1: \"secret \\u001b[31mred\"") }).size(), 1)
            << "control characters are written as escapes";
    } else {
        EXPECT_TRUE(logLinesWith({ QStringLiteral("kim") }).isEmpty());
        EXPECT_TRUE(logLinesWith({ QStringLiteral("secret") }).isEmpty());
    }
    // A raw escape character in the log could change the terminal of whoever reads it.
    for (const QString& line : log)
        EXPECT_FALSE(line.contains(u'\x1b')) << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modes, ServerLimitsLogTest,
    ::testing::Values(LogCase { "EventsOnly", false }, LogCase { "WithContents", true }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
