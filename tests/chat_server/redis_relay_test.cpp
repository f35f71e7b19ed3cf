/*
 * Runs one or two chat servers inside the test process, joins each to a redis-server that the
 * fixture starts, and compares what clients on one server see of lines sent to the other. A line
 * goes from a client socket to its own server, through that server's relay to the Redis channel,
 * and from there to the other relay and its clients. Everything runs on one Qt event loop, so each
 * step has to wait with qWaitFor before its result is checked. An Instance must join before
 * clients connect, because only join() makes its server listen.
 */
#include <gtest/gtest.h>

#ifndef TUNNIX_WITH_REDIS

// Keeps the suite visible in a build without the flag: a skipped test prints the reason, where an
// empty file would print nothing.
TEST(RedisRelayTest, NeedsHiredis)
{
    GTEST_SKIP() << "tunnix-chat-server was built without hiredis (Debian package libhiredis-dev)";
}

#else

#include "support/redis_server_process.h"
#include "support/test_client.h"

#include "chat_server.h"
#include "redis_relay.h"
#include "relay_envelope.h"

#include <QHostAddress>

#include "support/qt_printers.h"

#include <csignal>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Short waits, so that a lost Redis is noticed and rejoined within a test's patience.
RedisTimings quickTimings()
{
    // Noticing a lost Redis and joining it again must each fit within TestClient::waitLimitMs, the
    // limit at which waitForUp gives up. Raise these values with that in mind.
    RedisTimings timings;
    timings.connectTimeout = 2000ms;
    timings.pingInterval = 100ms;
    timings.pingTimeout = 500ms;
    timings.retryFirst = 50ms;
    timings.retryLongest = 400ms;
    return timings;
}

// Instances hear each other only because they name the same channel. The last test publishes its
// hand-made messages here too.
const QString channel = QStringLiteral("tunnix:test");

// One chat server instance joined to the others through Redis, as tunnix-chat-server --redis.
struct Instance {
    // Only wires the parts together; nothing connects until join(). Server and relay write to the
    // same log, so a filter on it searches the lines of both.
    explicit Instance(quint16 redisPort)
        : relay(QStringLiteral("127.0.0.1"), redisPort, channel, quickTimings())
    {
        QObject::connect(&server, &ChatServer::logged, &server, [this](const QString& line) { log.append(line); });
        QObject::connect(&relay, &RedisRelay::logged, &relay, [this](const QString& line) { log.append(line); });
        QObject::connect(&relay, &RedisRelay::failed, &relay, [this](const QString& reason) { failure = reason; });
        relay.serve(server);
    }

    // The wait ends on success or on a reported failure, so a refused connection need not use up
    // the whole time limit. isUp() is then asked again to tell the two apart, and the server
    // listens only if the relay is up. Port 0 lets the system pick a free port, so several
    // instances can run side by side.
    bool join()
    {
        relay.start();
        return QTest::qWaitFor([this] { return relay.isUp() || !failure.isEmpty(); }, TestClient::waitLimitMs)
            && relay.isUp() && server.listen(QHostAddress::LocalHost, 0);
    }

    std::unique_ptr<TestClient> connectClient()
    {
        auto client = std::make_unique<TestClient>(server.url());
        // Read before the waits below run the event loop, so the new connection is not in the
        // count yet. The client can see its handshake finish before the server has counted it,
        // hence the second wait: a line sent by someone else right afterwards must reach this
        // client as well.
        const int before = server.clientCount();
        EXPECT_TRUE(client->waitUntilOpen());
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.clientCount() == before + 1; }, TestClient::waitLimitMs));
        return client;
    }

    // Members are destroyed in reverse order, so the relay goes before the server it serves, and
    // both strings outlive the objects whose signals write to them.
    QStringList log;
    QString failure;
    ChatServer server;
    RedisRelay relay;
};

class RedisRelayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (RedisServerProcess::program().isEmpty())
            GTEST_SKIP() << "redis-server is not installed (Debian package redis-server; scripts/install-deps.sh installs it)";
        ASSERT_TRUE(redis.start()) << redis.error().toStdString();
    }

    std::unique_ptr<Instance> joinedInstance()
    {
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        // A failed join is reported and the test goes on.
        auto instance = std::make_unique<Instance>(redis.port());
        EXPECT_TRUE(instance->join()) << instance->failure.toStdString();
        return instance;
    }

    static bool waitForLine(TestClient& client, const QString& line)
    {
        return QTest::qWaitFor([&] { return client.received().contains(line); }, TestClient::waitLimitMs);
    }

    static bool waitForUp(std::initializer_list<Instance*> instances, bool up)
    {
        // True only when all the instances are in the wanted state at the same moment.
        return QTest::qWaitFor([&] {
            return std::all_of(instances.begin(), instances.end(), [up](Instance* i) { return i->relay.isUp() == up; });
        },
            TestClient::waitLimitMs);
    }

    // Outlives the instances, which are locals of the test bodies.
    RedisServerProcess redis;
};

TEST_F(RedisRelayTest, TwoInstancesChatAsOneRoomEachLineOnceAndInOrder)
{
    auto a = joinedInstance();
    auto b = joinedInstance();
    auto a1 = a->connectClient();
    auto a2 = a->connectClient();
    auto b1 = b->connectClient();

    // Thirty lines stay below the default burst of 40, so none is refused for its rate.
    constexpr int lineCount = 30;
    for (int i = 0; i < lineCount; ++i)
        a1->socket().sendText(QStringLiteral("a1 line %1").arg(i));
    b1->socket().sendText(QStringLiteral("<login:lee"));
    ASSERT_TRUE(waitForLine(*b1, QStringLiteral(">login:lee")));
    b1->socket().sendText(QStringLiteral("lee : last"));

    for (TestClient* client : { a1.get(), a2.get(), b1.get() }) {
        ASSERT_TRUE(waitForLine(*client, QStringLiteral("lee : last")));
        // Leaves time for a second copy to arrive; without it the checks for "once" could pass too
        // early.
        QTest::qWait(50);
        QStringList expected;
        for (int i = 0; i < lineCount; ++i)
            expected.append(QStringLiteral("a1 line %1").arg(i));
        // Comparing whole lists catches a lost, a doubled and a swapped line in one check.
        EXPECT_EQ(client->received().filter(QStringLiteral("a1 line ")), expected) << "each line once, in order";
        EXPECT_EQ(client->received().count(QStringLiteral("lee : last")), 1);
    }
    EXPECT_FALSE(a1->received().contains(QStringLiteral(">login:lee"))) << "a login is answered on its own instance";
    // Nicknames stay with the server where the login happened, although the chat lines cross over.
    EXPECT_EQ(a->server.nicknames(), QStringList());
    EXPECT_EQ(b->server.nicknames(), QStringList({ QStringLiteral("lee") }));
}

TEST_F(RedisRelayTest, RedisLostMeanwhileEachInstanceChatsAloneAndThenTheyRejoin)
{
    auto a = joinedInstance();
    auto b = joinedInstance();
    auto a1 = a->connectClient();
    auto a2 = a->connectClient();
    auto b1 = b->connectClient();
    a1->socket().sendText(QStringLiteral("before"));
    ASSERT_TRUE(waitForLine(*b1, QStringLiteral("before")));

    redis.stop();
    // Both relays must have noticed the loss before the next lines are sent, or those lines would
    // not count as sent while away.
    ASSERT_TRUE(waitForUp({ a.get(), b.get() }, false));
    a1->socket().sendText(QStringLiteral("while away"));
    b1->socket().sendText(QStringLiteral("b alone"));
    ASSERT_TRUE(waitForLine(*a2, QStringLiteral("while away"))) << "local clients keep chatting";
    ASSERT_TRUE(waitForLine(*b1, QStringLiteral("b alone")));
    // One entry for the whole outage, however many attempts to reconnect fail meanwhile.
    EXPECT_EQ(a->log.filter(QStringLiteral("redis: lost")).size(), 1) << a->log.join(u'\n').toStdString();

    // The instances keep the port they were built with, so the rejoin depends on Redis answering
    // there again.
    ASSERT_TRUE(redis.start()) << redis.error().toStdString();
    ASSERT_TRUE(waitForUp({ a.get(), b.get() }, true)) << a->log.join(u'\n').toStdString();
    EXPECT_EQ(a->log.filter(QStringLiteral("redis: back")).size(), 1);
    // The one line is "while away", the only text a client of this instance sent during the
    // outage.
    EXPECT_EQ(a->log.filter(QStringLiteral("1 lines reached only this instance")).size(), 1) << a->log.join(u'\n').toStdString();
    a1->socket().sendText(QStringLiteral("after"));
    b1->socket().sendText(QStringLiteral("b after"));
    ASSERT_TRUE(waitForLine(*b1, QStringLiteral("after")));
    ASSERT_TRUE(waitForLine(*a1, QStringLiteral("b after")));
    EXPECT_FALSE(b1->received().contains(QStringLiteral("while away"))) << "pub/sub keeps nothing for later";
    EXPECT_FALSE(a1->received().contains(QStringLiteral("b alone")));
    EXPECT_EQ(a1->received().count(QStringLiteral("while away")), 1);
}

// A stopped process keeps its connections open: only the relay's own PING can tell.
TEST_F(RedisRelayTest, AStalledRedisIsNoticedByPingAndRejoinedWhenItResumes)
{
    auto a = joinedInstance();
    auto b = joinedInstance();
    auto a1 = a->connectClient();
    auto b1 = b->connectClient();
    ASSERT_EQ(::kill(pid_t(redis.processId()), SIGSTOP), 0);
    // Kept in a variable and asserted after SIGCONT: an ASSERT that failed here would leave the
    // function with Redis still stopped.
    const bool noticed = waitForUp({ a.get(), b.get() }, false);
    ::kill(pid_t(redis.processId()), SIGCONT);
    ASSERT_TRUE(noticed);
    EXPECT_FALSE(a->log.filter(QStringLiteral("no answer to PING")).isEmpty()) << a->log.join(u'\n').toStdString();

    ASSERT_TRUE(waitForUp({ a.get(), b.get() }, true)) << a->log.join(u'\n').toStdString();
    a1->socket().sendText(QStringLiteral("resumed"));
    EXPECT_TRUE(waitForLine(*b1, QStringLiteral("resumed")));
}

TEST_F(RedisRelayTest, UnreachableAtStartFailsWithTheAddress)
{
    // A port that was in use a moment ago and is now closed makes the connection fail.
    const quint16 closedPort = redis.port();
    redis.stop();
    Instance lonely(closedPort);
    EXPECT_FALSE(lonely.join());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lonely.failure.isEmpty(); }, TestClient::waitLimitMs));
    EXPECT_TRUE(lonely.failure.contains(QStringLiteral("127.0.0.1:%1").arg(closedPort))) << lonely.failure.toStdString();
    // It stays down: only a relay that has joined once reconnects on its own.
    QTest::qWait(300);
    EXPECT_FALSE(lonely.relay.isUp());
}

// What arrives on the channel is checked: other programs' messages, this instance's own lines
// and repeats are not delivered.
TEST_F(RedisRelayTest, OnlyOtherInstancesNewLinesAreDelivered)
{
    auto a = joinedInstance();
    auto a1 = a->connectClient();
    // Publishes raw bytes without going through a relay, so the test controls each field of the
    // envelope.
    RedisLink publisher(RedisLink::Use::publish, quickTimings());
    publisher.connectTo(QStringLiteral("127.0.0.1"), redis.port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher.isConnected(); }, TestClient::waitLimitMs));

    const QByteArray other = "0123456789abcdef";
    // Sequences count per sender within an instance. From sender 7, number 2 is delivered, then 1
    // and the second 2 are dropped as not newer, and 3 passes. Sender 8 has its own count, so its
    // 1 is new. The message with this instance's own id is dropped even though its 99 is new.
    const QList<QByteArray> messages = {
        "not an envelope",
        RelayEnvelope { other, 7, 2, "second" }.encode(),
        RelayEnvelope { other, 7, 1, "first, late" }.encode(),
        RelayEnvelope { other, 7, 2, "second again" }.encode(),
        RelayEnvelope { a->relay.instanceId(), 1, 99, "my own" }.encode(),
        RelayEnvelope { other, 8, 1, "line\nwith a newline" }.encode(),
        RelayEnvelope { other, 7, 3, "third" }.encode(),
    };
    for (const QByteArray& message : messages)
        ASSERT_TRUE(publisher.publish(channel.toUtf8(), message));
    // The last message published, so once it has arrived the earlier ones have been dealt with.
    ASSERT_TRUE(waitForLine(*a1, QStringLiteral("third")));
    EXPECT_EQ(a1->received(),
        QStringList({ QStringLiteral("second"), QStringLiteral("line\nwith a newline"), QStringLiteral("third") }));
    // Only the text that cannot be decoded is logged this way, not the repeats or the own line.
    EXPECT_EQ(a->log.filter(QStringLiteral("ignored a message")).size(), 1);
}

} // namespace

#endif
