/*
 * Checks how the chat host variable in an environment becomes either a WebSocket address or an
 * error message. chatServerUrl returns one of the two in a variant, so one table lists values that
 * must give a QUrl and the other values that must give a QString. Both go through the same helper,
 * which builds the environment passed in.
 */
#include "platform/chat_settings.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Starts from an empty environment instead of the system's, so a host variable set on the machine
// running the tests cannot change a result. With nullopt the variable is left out altogether,
// which must give the loopback address, while a value of blanks must be refused.
QProcessEnvironment environmentWithHost(const std::optional<QString>& host)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin"));
    if (host)
        environment.insert(QString::fromLatin1(ChatSettings::hostVariable), *host);
    return environment;
}

struct AcceptedHostCase {
    const char* name;
    std::optional<QString> value;
    QString expectedUrl;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const AcceptedHostCase& row, std::ostream* out)
{
    *out << row.name;
}

class ChatSettingsAcceptedTest : public ::testing::TestWithParam<AcceptedHostCase> { };

TEST_P(ChatSettingsAcceptedTest, BuildsAWebSocketUrlOnTheChatPort)
{
    const auto result = ChatSettings::chatServerUrl(environmentWithHost(GetParam().value));
    const QUrl* url = std::get_if<QUrl>(&result);
    // get_if gives null when the variant holds the message instead; the fatal check stops before
    // url is used and prints that message.
    ASSERT_NE(url, nullptr) << std::get<QString>(result).toStdString();
    // The fully encoded form writes the host in ASCII, which is why 채팅.kr is expected as
    // xn--ou6bo7j.kr.
    EXPECT_EQ(url->toString(QUrl::FullyEncoded), GetParam().expectedUrl);
    EXPECT_EQ(url->port(), 1974);
    EXPECT_TRUE(url->path().isEmpty());
    EXPECT_FALSE(url->hasQuery());
    EXPECT_FALSE(url->hasFragment());
}

// White space is dropped at the ends and upper case is folded. A bare IPv6 address gains brackets,
// since its colons could otherwise not be told from the one before the port.
const AcceptedHostCase acceptedHosts[] = {
    { "UnsetUsesLoopback", std::nullopt, QStringLiteral("ws://127.0.0.1:1974") },
    { "Ipv4", QStringLiteral("192.168.0.10"), QStringLiteral("ws://192.168.0.10:1974") },
    { "HostName", QStringLiteral("chat.example.com"), QStringLiteral("ws://chat.example.com:1974") },
    { "SingleLabel", QStringLiteral("localhost"), QStringLiteral("ws://localhost:1974") },
    { "TrimmedWhiteSpace", QStringLiteral("  lan-box \t"), QStringLiteral("ws://lan-box:1974") },
    { "UpperCaseFolded", QStringLiteral("Chat.Example.COM"), QStringLiteral("ws://chat.example.com:1974") },
    { "Ipv6Loopback", QStringLiteral("::1"), QStringLiteral("ws://[::1]:1974") },
    { "Ipv6InBrackets", QStringLiteral("[2001:db8::5]"), QStringLiteral("ws://[2001:db8::5]:1974") },
    { "InternationalName", QStringLiteral("채팅.kr"), QStringLiteral("ws://xn--ou6bo7j.kr:1974") },
};

// The row name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, ChatSettingsAcceptedTest, ::testing::ValuesIn(acceptedHosts),
    [](const auto& info) { return std::string(info.param.name); });

struct RejectedHostCase {
    const char* name;
    QString value;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const RejectedHostCase& row, std::ostream* out)
{
    *out << row.name;
}

class ChatSettingsRejectedTest : public ::testing::TestWithParam<RejectedHostCase> { };

// The message is all the user sees before the game stops, so it must say which variable is wrong
// and what it holds.
TEST_P(ChatSettingsRejectedTest, GivesAMessageNamingTheVariableAndTheValue)
{
    const auto result = ChatSettings::chatServerUrl(environmentWithHost(GetParam().value));
    const QString* error = std::get_if<QString>(&result);
    ASSERT_NE(error, nullptr) << std::get<QUrl>(result).toString().toStdString();
    EXPECT_TRUE(error->contains(QStringLiteral("TUNNIX_CHAT_HOST"))) << error->toStdString();
    // The value must stand between the quotes exactly as it was set, so three spaces are shown as
    // three spaces and a control character is passed on unescaped.
    EXPECT_TRUE(error->contains(u'"' + GetParam().value + u'"')) << error->toStdString();
}

const RejectedHostCase rejectedHosts[] = {
    { "Empty", QString() },
    { "OnlySpaces", QStringLiteral("   ") },
    { "WithPath", QStringLiteral("example.com/chat") },
    { "WithQuery", QStringLiteral("example.com?room=1") },
    { "WithFragment", QStringLiteral("example.com#top") },
    { "WithUserInfo", QStringLiteral("me@example.com") },
    { "InnerSpace", QStringLiteral("chat server") },
    { "WithPort", QStringLiteral("example.com:1975") },
    { "Ipv4WithPort", QStringLiteral("127.0.0.1:80") },
    { "WholeUrl", QStringLiteral("ws://example.com") },
    { "Ipv6WithScope", QStringLiteral("fe80::1%eth0") },
    { "UnclosedBracket", QStringLiteral("[::1") },
    { "BracketsAroundName", QStringLiteral("[example.com]") },
    { "Ipv4OutOfRange", QStringLiteral("999.1.1.1") },
    { "ShortIpv4", QStringLiteral("127.1") },
    { "LeadingHyphen", QStringLiteral("-chat.example.com") },
    { "EmptyLabel", QStringLiteral("chat..example.com") },
    { "Underscore", QStringLiteral("chat_server") },
    { "ControlCharacter", QStringLiteral("chat\x1b[2J") },
};

INSTANTIATE_TEST_SUITE_P(Table, ChatSettingsRejectedTest, ::testing::ValuesIn(rejectedHosts),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
