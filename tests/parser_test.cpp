/*
 * Feeds single lines to the parser and checks all that can come of them: the returned code, the
 * console output, the login callback and the messages sent. The sending is real: a ChatSocket
 * connects to a loopback server, which records the texts it receives. A table covers the command
 * forms over an open connection, and two separate tests cover a socket that is still opening and
 * one that is already gone.
 */
#include "support/console_capture.h"
#include "support/loopback_server.h"

#include "Parser.h"
#include "platform/chat_socket.h"

#include <QTest>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// An upper bound for a slow machine; each wait ends as soon as its condition holds.
constexpr int waitLimitMs = 10000;
// Differs from every message the table expects, so finding it among the received texts is
// unambiguous.
const QString marker = QStringLiteral("marker-after-parse");

struct ParseCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char* name;
    QString line;
    // As the rows have it: 0 for lines from the server and plain text, 1 for a user's login, 2 for
    // a message, 3 for quit and 4 for any other line starting with "<".
    int expectedCode;
    // Console lines after the "parser - " echo, exactly as printed.
    QStringList expectedConsole;
    // Nicknames handed to onLogin; empty when it must not be called.
    QStringList expectedLogins;
    // Text messages the chat server must receive.
    QStringList expectedSent;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const ParseCase& row, std::ostream* out)
{
    *out << row.name;
}

class ParserTest : public ::testing::TestWithParam<ParseCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        socket = std::make_unique<ChatSocket>(server.url());
        // Waits for the connection, so that each row is parsed with the socket open; the opening
        // state has its own test below.
        ASSERT_TRUE(QTest::qWaitFor([&] { return socket->state() == ChatSocket::State::open; }, waitLimitMs));
        parser = std::make_unique<Parser>(socket.get(), [this](const QString& nickname) { logins.append(nickname); });
    }

    // Everything sent before the marker has reached the server once the marker has.
    QStringList sentBeforeMarker()
    {
        // Call this once per test: the server keeps what it has received, so a second call would
        // find the first marker at once and wait for nothing.
        socket->sendText(marker);
        const bool arrived = QTest::qWaitFor([&] { return server.received().contains(marker); }, waitLimitMs);
        EXPECT_TRUE(arrived);
        QStringList sent = server.received();
        // Nothing is sent after the marker, so it is the last entry. Without it the list holds
        // just what the parser sent, and is empty if that was nothing.
        sent.removeLast();
        return sent;
    }

    ConsoleCapture console;
    LoopbackServer server;
    // Members are destroyed in reverse order: the parser goes before the socket it was given, and
    // the socket before the server it is connected to.
    std::unique_ptr<ChatSocket> socket;
    std::unique_ptr<Parser> parser;
    QStringList logins;
};

TEST_P(ParserTest, HandlesLine)
{
    const ParseCase& row = GetParam();
    EXPECT_EQ(parser->parse(row.line), row.expectedCode);
    // The echo is escaped like every console line; the escaping itself has its own table.
    const QString echo = QStringLiteral("parser - ") + Console::escapeControlCharacters(row.line);
    // Compares the whole output, so a surplus line fails the row as much as a missing one.
    EXPECT_EQ(console.lines(), QStringList(echo) + row.expectedConsole);
    EXPECT_EQ(logins, row.expectedLogins);
    EXPECT_EQ(sentBeforeMarker(), row.expectedSent);
    // No command closes the connection, "<quit" included.
    EXPECT_EQ(socket->state(), ChatSocket::State::open);
}

const QString unknown = QStringLiteral("알 수 없는 명령");
const QString quit = QStringLiteral("종료");

// A line is split at its first colon only: ">login:a:b" gives the command "login" and the argument
// "a:b". A missing colon counts as an empty argument, so "<login" is sent as "<login:". The
// server's nickname is trimmed, Unicode spaces included, while a user's login goes out with its
// spaces. The prefix must be the very first character, and commands must match in case.
const ParseCase parseCases[] = {
    { "ServerLogin", QStringLiteral(">login:player1"), 0, {}, { QStringLiteral("player1") }, {} },
    { "ServerLoginTrimmed", QStringLiteral(">login:  player1 "), 0, {}, { QStringLiteral("player1") }, {} },
    { "ServerLoginUnicodeSpace", QStringLiteral(">login:\u3000김\u00a0"), 0, {}, { QStringLiteral("김") }, {} },
    { "ServerLoginNoColon", QStringLiteral(">login"), 0, {}, { QString() }, {} },
    { "ServerLoginEmpty", QStringLiteral(">login:"), 0, {}, { QString() }, {} },
    { "ServerLoginKeepsLaterColons", QStringLiteral(">login:a:b"), 0, {}, { QStringLiteral("a:b") }, {} },
    { "ServerLoginIsCaseSensitive", QStringLiteral(">Login:x"), 0, {}, {}, {} },
    { "ServerOtherCommand", QStringLiteral(">msg:hello"), 0, {}, {}, {} },
    { "ServerBarePrefix", QStringLiteral(">"), 0, {}, {}, {} },
    { "ServerEmptyCommand", QStringLiteral(">:"), 0, {}, {}, {} },
    { "UserLogin", QStringLiteral("<login:player1"), 1, {}, {}, { QStringLiteral("<login:player1") } },
    { "UserLoginNoColon", QStringLiteral("<login"), 1, {}, {}, { QStringLiteral("<login:") } },
    { "UserLoginSentUntrimmed", QStringLiteral("<login:  x  "), 1, {}, {}, { QStringLiteral("<login:  x  ") } },
    { "UserLoginKeepsLaterColons", QStringLiteral("<login:a:b"), 1, {}, {}, { QStringLiteral("<login:a:b") } },
    { "Message", QStringLiteral("<msg:hello"), 2, { QStringLiteral("메세지 : hello") }, {}, {} },
    { "MessageNoColon", QStringLiteral("<msg"), 2, { QStringLiteral("메세지 : ") }, {}, {} },
    { "MessageKeepsLaterColons", QStringLiteral("<msg:a:b"), 2, { QStringLiteral("메세지 : a:b") }, {}, {} },
    { "MessageControlCharactersEscaped", QStringLiteral("<msg:\x1b[2J"), 2,
        { QStringLiteral("메세지 : \\x1B[2J") }, {}, {} },
    { "Quit", QStringLiteral("<quit"), 3, { quit }, {}, {} },
    { "QuitWithArgument", QStringLiteral("<quit:bye"), 3, { quit }, {}, {} },
    { "BareUserPrefix", QStringLiteral("<"), 4, { unknown }, {}, {} },
    { "EmptyUserCommand", QStringLiteral("<:msg"), 4, { unknown }, {}, {} },
    { "UnknownCommand", QStringLiteral("<bye"), 4, { unknown }, {}, {} },
    { "CommandsAreCaseSensitive", QStringLiteral("<MSG:hi"), 4, { unknown }, {}, {} },
    { "EmptyLine", QString(), 0, {}, {}, {} },
    { "LeadingSpaceIsPlainText", QStringLiteral(" <msg:x"), 0, {}, {}, {} },
    { "PlainText", QStringLiteral("hello > world"), 0, {}, {}, {} },
};

INSTANTIATE_TEST_SUITE_P(Table, ParserTest, ::testing::ValuesIn(parseCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParserStandaloneTest, LoginTypedBeforeTheConnectionOpensIsSentOnceOpen)
{
    ConsoleCapture console;
    LoopbackServer server;
    ChatSocket socket(server.url());
    const Parser parser(&socket, {});
    // Nothing has run the event loop since the socket was made, so it cannot have opened yet.
    ASSERT_EQ(socket.state(), ChatSocket::State::opening);
    // The code reports what kind of line it was, not that the text has been delivered.
    EXPECT_EQ(parser.parse(QStringLiteral("<login:kim")), 1);
    EXPECT_EQ(console.lines(), QStringList(QStringLiteral("parser - <login:kim")));
    // This wait runs the event loop, in which the connection opens and the text held back until
    // then goes out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.received().isEmpty(); }, waitLimitMs));
    // Exactly one entry: the text must not be sent a second time when the socket opens.
    EXPECT_EQ(server.received(), QStringList({ QStringLiteral("<login:kim") }));
}

// The main screen owns the socket and may drop it first; the parser then still answers every line.
TEST(ParserStandaloneTest, WorksWithoutSocketOrLoginHandler)
{
    ConsoleCapture console;
    auto socket = std::make_unique<ChatSocket>(QUrl(QStringLiteral("ws://127.0.0.1:1")));
    // The empty callback stands for a missing login handler; the ">login" line below must get by
    // without calling it.
    const Parser parser(socket.get(), {});
    // The parser outlives the socket here, so it must notice that the pointer it was given no
    // longer leads anywhere. The login is then echoed and still answered with 1.
    socket.reset();
    EXPECT_EQ(parser.parse(QStringLiteral("<login:kim")), 1);
    EXPECT_EQ(parser.parse(QStringLiteral(">login:kim")), 0);
    EXPECT_EQ(console.lines(),
        QStringList({ QStringLiteral("parser - <login:kim"), QStringLiteral("parser - >login:kim") }));
}

} // namespace
