/*
 * Checks that readServerOptions turns a command line into either a ServerOptions value or an error
 * text. Accepted rows compare the address and port read, and rejected rows look for words in the
 * message. Both tables pass their options through commandLine and then probe the returned variant
 * for the alternative they expect. A help request has its own test, because it comes back as
 * options with a filled help text and not as an error.
 */
#include "server_options.h"

#include "chat/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Puts a program name first, as in QCoreApplication::arguments(), so { "--port", "0" } becomes
// three entries with the options starting at index 1.
QStringList commandLine(const QStringList& options)
{
    return QStringList(QStringLiteral("tunnix-chat-server")) + options;
}

struct AcceptedCase {
    const char* name;
    QStringList options;
    QHostAddress expectedAddress;
    quint16 expectedPort;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const AcceptedCase& row, std::ostream* out)
{
    *out << row.name;
}

class ServerOptionsAcceptedTest : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(ServerOptionsAcceptedTest, ReadsAddressAndPort)
{
    const auto result = readServerOptions(commandLine(GetParam().options));
    const ServerOptions* options = std::get_if<ServerOptions>(&result);
    // Stops the row before the null pointer is read below. The streamed text is evaluated only on
    // failure, so std::get does not throw when the variant holds options.
    ASSERT_NE(options, nullptr) << std::get<QString>(result).toStdString();
    EXPECT_EQ(options->address, GetParam().expectedAddress);
    EXPECT_EQ(options->port, GetParam().expectedPort);
    // A filled help text marks a help request, so an ordinary start must leave it empty.
    EXPECT_TRUE(options->helpText.isEmpty());
}

const AcceptedCase acceptedCases[] = {
    { "Defaults", {}, QHostAddress(QStringLiteral("127.0.0.1")), 1974 },
    { "FreePort", { QStringLiteral("--port"), QStringLiteral("0") }, QHostAddress(QStringLiteral("127.0.0.1")), 0 },
    { "HighestPort", { QStringLiteral("--port=65535") }, QHostAddress(QStringLiteral("127.0.0.1")), 65535 },
    { "AllInterfaces", { QStringLiteral("--address"), QStringLiteral("0.0.0.0") },
        QHostAddress(QStringLiteral("0.0.0.0")), 1974 },
    { "Ipv6AndPort", { QStringLiteral("--address"), QStringLiteral("::1"), QStringLiteral("--port"), QStringLiteral("5000") },
        QHostAddress(QStringLiteral("::1")), 5000 },
};

// The row name becomes the last part of the test name, so it must be unique in its table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ServerOptionsAcceptedTest, ::testing::ValuesIn(acceptedCases),
    [](const auto& info) { return std::string(info.param.name); });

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

class ServerOptionsRejectedTest : public ::testing::TestWithParam<RejectedCase> {};

TEST_P(ServerOptionsRejectedTest, ExplainsWhatIsWrong)
{
    const auto result = readServerOptions(commandLine(GetParam().options));
    const QString* error = std::get_if<QString>(&result);
    ASSERT_NE(error, nullptr);
    for (const QString& word : GetParam().expectedWords)
        EXPECT_TRUE(error->contains(word)) << error->toStdString() << " lacks " << word.toStdString();
}

// Where a value is at fault, the message must repeat it in double quotes: 65536, one above the
// highest port, must appear as "65536" next to --port. MissingValue and UnknownOption look only
// for the option's name without dashes.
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
};

INSTANTIATE_TEST_SUITE_P(Table, ServerOptionsRejectedTest, ::testing::ValuesIn(rejectedCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServerOptionsTest, HelpListsBothOptions)
{
    const auto result = readServerOptions(commandLine({ QStringLiteral("--help") }));
    const ServerOptions* options = std::get_if<ServerOptions>(&result);
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->helpText.contains(QStringLiteral("--address")));
    EXPECT_TRUE(options->helpText.contains(QStringLiteral("--port")));
}

} // namespace
