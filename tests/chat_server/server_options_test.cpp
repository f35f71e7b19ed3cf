/*
 * Feeds command lines to readServerOptions and checks which of its two results comes back: a
 * ServerOptions when the line is accepted, or a QString that explains the error. Three tables
 * drive the tests, for address and port, for limits and Redis settings, and for rejected input. To
 * cover a new option, add a row to the fitting table and its name to the help test at the end. No
 * server is started and no Redis is contacted.
 */
#include "server_options.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

QStringList commandLine(const QStringList& options)
{
    // The program name comes first, as in argv, so the options start at the second entry.
    return QStringList(QStringLiteral("tunnix-chat-server")) + options;
}

struct AcceptedCase {
    const char* name;
    QStringList options;
    QHostAddress expectedAddress;
    quint16 expectedPort;
};

// The limits and Redis settings an option changes, against a value that is not the default.
struct LimitCase {
    const char* name;
    QStringList options;
    // Each row looks at different fields, so it brings its own check instead of an expected value.
    std::function<bool(const ServerOptions&)> holds;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const LimitCase& row, std::ostream* out)
{
    *out << row.name;
}

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const AcceptedCase& row, std::ostream* out)
{
    *out << row.name;
}

class ServerOptionsAcceptedTest : public ::testing::TestWithParam<AcceptedCase> { };

TEST_P(ServerOptionsAcceptedTest, ReadsAddressAndPort)
{
    const auto result = readServerOptions(commandLine(GetParam().options));
    const ServerOptions* options = std::get_if<ServerOptions>(&result);
    // The message is built only when the assertion fails, and then the result does hold a QString.
    // Evaluated on success, std::get would throw.
    ASSERT_NE(options, nullptr) << std::get<QString>(result).toStdString();
    EXPECT_EQ(options->address, GetParam().expectedAddress);
    EXPECT_EQ(options->port, GetParam().expectedPort);
    // A non-empty help text is how a request for --help is told apart from a normal start.
    EXPECT_TRUE(options->helpText.isEmpty());
}

// Covers both ends of the port range, 0 and 65535, and both ways of writing a value, after a space
// or after "=". An option left out keeps its default, as the rows that set only one of the two
// show.
const AcceptedCase acceptedCases[] = {
    { "Defaults", {}, QHostAddress(QStringLiteral("127.0.0.1")), 1974 },
    { "FreePort", { QStringLiteral("--port"), QStringLiteral("0") }, QHostAddress(QStringLiteral("127.0.0.1")), 0 },
    { "HighestPort", { QStringLiteral("--port=65535") }, QHostAddress(QStringLiteral("127.0.0.1")), 65535 },
    { "AllInterfaces", { QStringLiteral("--address"), QStringLiteral("0.0.0.0") },
        QHostAddress(QStringLiteral("0.0.0.0")), 1974 },
    { "Ipv6AndPort", { QStringLiteral("--address"), QStringLiteral("::1"), QStringLiteral("--port"), QStringLiteral("5000") },
        QHostAddress(QStringLiteral("::1")), 5000 },
};

// The row's name becomes the end of the test's name, so within a table names must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, ServerOptionsAcceptedTest, ::testing::ValuesIn(acceptedCases),
    [](const auto& info) { return std::string(info.param.name); });

class ServerOptionsLimitTest : public ::testing::TestWithParam<LimitCase> { };

TEST_P(ServerOptionsLimitTest, ReadsTheValue)
{
    const auto result = readServerOptions(commandLine(GetParam().options));
    const ServerOptions* options = std::get_if<ServerOptions>(&result);
    ASSERT_NE(options, nullptr) << std::get<QString>(result).toStdString();
    EXPECT_TRUE(GetParam().holds(*options));
}

using namespace std::chrono_literals;

// Ping times are given in seconds and may have a fraction: 2.5 becomes 2500 ms and 0.25 becomes
// 250 ms. A Redis host may be a name, which is kept as text, unlike --address, which takes only IP
// addresses.
const LimitCase limitCases[] = {
    { "DefaultsAsDocumented", {}, [](const ServerOptions& o) {
         // Pins each default, so changing one in the program fails here until this row and the
         // documentation follow. Both byte limits are 1 MiB, and without --redis the optional
         // stays empty although the channel already has its name.
         const ServerLimits& l = o.limits;
         return l.maxConnections == 10000 && l.maxLineBytes == 1048576 && l.maxUnsentBytes == 1048576
             && l.linesPerSecond == 20.0 && l.lineBurst == 40 && l.pingInterval == 30s && l.pingTimeout == 15s
             && !l.logContents && !o.redis && o.redisChannel == QStringLiteral("tunnix:chat");
     } },
    { "MaxConnections", { "--max-connections", "3" }, [](const ServerOptions& o) { return o.limits.maxConnections == 3; } },
    { "MaxLine", { "--max-line=4096" }, [](const ServerOptions& o) { return o.limits.maxLineBytes == 4096; } },
    { "MaxUnsent", { "--max-unsent", "65536" }, [](const ServerOptions& o) { return o.limits.maxUnsentBytes == 65536; } },
    { "FractionalRate", { "--rate", "0.5" }, [](const ServerOptions& o) { return o.limits.linesPerSecond == 0.5; } },
    { "Burst", { "--burst", "1" }, [](const ServerOptions& o) { return o.limits.lineBurst == 1; } },
    { "PingTimes", { "--ping-interval", "2.5", "--ping-timeout", "0.25" }, [](const ServerOptions& o) { return o.limits.pingInterval == 2500ms && o.limits.pingTimeout == 250ms; } },
    { "LogContents", { "--log-contents" }, [](const ServerOptions& o) { return o.limits.logContents; } },
    { "RedisHostAndPort", { "--redis", "redis.example:6380" }, [](const ServerOptions& o) { return o.redis && o.redis->host == QStringLiteral("redis.example") && o.redis->port == 6380; } },
    { "RedisIpv6", { "--redis=[::1]:6379", "--redis-channel", "room2" }, [](const ServerOptions& o) {
         // The brackets keep the colons of an IPv6 address apart from the one before the port.
         // They are not part of the stored host.
         return o.redis && o.redis->host == QStringLiteral("::1") && o.redis->port == 6379
             && o.redisChannel == QStringLiteral("room2");
     } },
};

INSTANTIATE_TEST_SUITE_P(Table, ServerOptionsLimitTest, ::testing::ValuesIn(limitCases),
    [](const auto& info) { return std::string(info.param.name); });

// Rows list fragments rather than the full message, so its wording can change as long as it still
// names the option and the value.
struct RejectedCase {
    const char* name;
    QStringList options;
    // Words the message must contain so the user can see what to fix.
    QStringList expectedWords;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const RejectedCase& row, std::ostream* out)
{
    *out << row.name;
}

class ServerOptionsRejectedTest : public ::testing::TestWithParam<RejectedCase> { };

TEST_P(ServerOptionsRejectedTest, ExplainsWhatIsWrong)
{
    const auto result = readServerOptions(commandLine(GetParam().options));
    // Null when the line was accepted by mistake. The ASSERT then stops the test before the
    // pointer is used.
    const QString* error = std::get_if<QString>(&result);
    ASSERT_NE(error, nullptr);
    for (const QString& word : GetParam().expectedWords)
        EXPECT_TRUE(error->contains(word)) << error->toStdString() << " lacks " << word.toStdString();
}

// Most rows expect the option and the bad value in quotes; the quotes make sure that "8" is not
// found inside another number. Several sit right at a border: port 65536 is one too many, and zero
// is refused for connections, rate, ping timeout and the Redis port. "1MiB" shows that sizes are
// plain byte counts without units. The rows for a missing value and an unknown option expect the
// bare name without dashes.
const RejectedCase rejectedCases[] = {
    { "PortTooLarge", { QStringLiteral("--port"), QStringLiteral("65536") },
        { QStringLiteral("--port"), QStringLiteral("\"65536\"") } },
    { "NegativePort", { QStringLiteral("--port=-1") }, { QStringLiteral("--port"), QStringLiteral("\"-1\"") } },
    { "PortNotANumber", { QStringLiteral("--port"), QStringLiteral("chat") },
        { QStringLiteral("--port"), QStringLiteral("\"chat\"") } },
    { "HostNameIsNotAnAddress", { QStringLiteral("--address"), QStringLiteral("localhost") },
        { QStringLiteral("--address"), QStringLiteral("\"localhost\"") } },
    { "BadIpv4", { QStringLiteral("--address"), QStringLiteral("1.2.3.999") },
        { QStringLiteral("--address"), QStringLiteral("\"1.2.3.999\"") } },
    { "MissingValue", { QStringLiteral("--port") }, { QStringLiteral("port") } },
    { "UnknownOption", { QStringLiteral("--room"), QStringLiteral("1") }, { QStringLiteral("room") } },
    { "StrayArgument", { QStringLiteral("1974") }, { QStringLiteral("\"1974\"") } },
    { "NoConnections", { "--max-connections", "0" }, { "--max-connections", "\"0\"" } },
    { "TinyLine", { "--max-line", "8" }, { "--max-line", "\"8\"" } },
    { "UnsentNotANumber", { "--max-unsent", "1MiB" }, { "--max-unsent", "\"1MiB\"" } },
    { "ZeroRate", { "--rate", "0" }, { "--rate", "\"0\"" } },
    { "NegativeBurst", { "--burst=-5" }, { "--burst", "\"-5\"" } },
    { "PingTimeoutZero", { "--ping-timeout", "0" }, { "--ping-timeout", "\"0\"" } },
    { "PingIntervalWord", { "--ping-interval", "soon" }, { "--ping-interval", "\"soon\"" } },
    { "RedisWithoutPort", { "--redis", "localhost" }, { "--redis", "HOST:PORT", "\"localhost\"" } },
    { "RedisPortZero", { "--redis", "localhost:0" }, { "--redis", "\"localhost:0\"" } },
    { "RedisEmpty", { "--redis", "" }, { "--redis" } },
    { "RedisWithoutHost", { "--redis", ":6379" }, { "--redis", "\":6379\"" } },
    { "EmptyChannel", { "--redis-channel=" }, { "--redis-channel" } },
};

INSTANTIATE_TEST_SUITE_P(Table, ServerOptionsRejectedTest, ::testing::ValuesIn(rejectedCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServerOptionsTest, HelpListsEveryOptionWithItsDefault)
{
    // Asking for help counts as an accepted command line, so the text arrives in ServerOptions and
    // not as an error.
    const auto result = readServerOptions(commandLine({ QStringLiteral("--help") }));
    const ServerOptions* options = std::get_if<ServerOptions>(&result);
    ASSERT_NE(options, nullptr);
    // The help wraps its lines to the terminal's width.
    const QString help = options->helpText.simplified();
    // "--redis " ends in a space so that "--redis-channel" alone cannot satisfy it. The "Default:"
    // entries tie the help to the same values the limit table checks, such as 20 lines a second
    // and a burst of 40.
    for (const char* expected : { "--address", "--port", "--max-connections", "--max-line", "--max-unsent", "--rate",
             "--burst", "--ping-interval", "--ping-timeout", "--log-contents", "--redis ", "--redis-channel",
             "Default: 1974.", "Default: 20.", "Default: 40.", "Default: tunnix:chat." })
        EXPECT_TRUE(help.contains(QString::fromUtf8(expected))) << expected << " missing from\n"
                                                                << help.toStdString();
}

} // namespace
