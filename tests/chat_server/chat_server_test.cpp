/*
 * Runs a chat server with several real clients and checks who receives which line and in what
 * order. Plain lines go to everyone including the sender, login lines are answered to the sender
 * alone, and other command lines and binary messages go no further. To show that something was not
 * sent, the tests send a plain line after it and expect that line first, which relies on lines
 * arriving in order. Further tests use the game page as a client, try message sizes at their
 * limits, and end connections while others keep talking.
 */
#include "support/chat_server_fixture.h"
#include "support/raw_client.h"
#include "websocket/websocket_frame.h"

#include "ChatPageState.h"

#include <QHostAddress>
#include <QLineEdit>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ChatServerTest = ChatServerFixture;

struct LoginCase {
    const char* name;
    QString line;
    // Empty when the name is refused: the answer is then a plain line, never a command.
    QString expectedNickname;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const LoginCase& row, std::ostream* out)
{
    *out << row.name;
}

class ChatServerLoginTest : public ChatServerTest, public ::testing::WithParamInterface<LoginCase> { };

TEST_P(ChatServerLoginTest, AnswersTheSenderAlone)
{
    Clients clients = connectClients(2);
    TestClient& sender = *clients[0];
    TestClient& other = *clients[1];
    sender.socket().sendText(GetParam().line);
    sender.socket().sendText(QStringLiteral("after login"));

    // The plain line reaches the other client after anything the login could have sent it.
    ASSERT_TRUE(other.waitForReceived(1));
    EXPECT_EQ(other.received(), QStringList({ QStringLiteral("after login") }));
    ASSERT_TRUE(sender.waitForReceived(2));
    // The wait is for at least two lines, so the exact count is checked before the two are read by
    // index.
    ASSERT_EQ(sender.received().size(), 2);
    EXPECT_EQ(sender.received()[1], QStringLiteral("after login"));
    const QString& answer = sender.received()[0];
    const QString& nickname = GetParam().expectedNickname;
    if (nickname.isEmpty()) {
        EXPECT_TRUE(answer.startsWith(QStringLiteral("로그인 거부: "))) << answer.toStdString();
        // A refused name leaves no trace on the server, not even an empty entry.
        EXPECT_TRUE(server->nicknames().isEmpty());
    } else {
        EXPECT_EQ(answer, QStringLiteral(">login:") + nickname);
        EXPECT_EQ(server->nicknames(), QStringList({ nickname }));
    }
}

// Blanks around the name are removed first and the first remaining character decides. So "a<3" is
// accepted, while "  <msg" is refused because "<msg" is left after trimming. Only the first colon
// separates, which keeps "a:b" whole.
const LoginCase loginCases[] = {
    { "PlainName", QStringLiteral("<login:kim"), QStringLiteral("kim") },
    { "Trimmed", QStringLiteral("<login:  kim \t"), QStringLiteral("kim") },
    { "UnicodeSpaceTrimmed", QStringLiteral("<login:\u3000김철수\u3000"), QStringLiteral("김철수") },
    { "KeepsLaterColons", QStringLiteral("<login:a:b"), QStringLiteral("a:b") },
    { "CommandCharacterInside", QStringLiteral("<login:a<3"), QStringLiteral("a<3") },
    { "EmptyNameRefused", QStringLiteral("<login:"), QString() },
    { "BlankNameRefused", QStringLiteral("<login: \t\u3000 "), QString() },
    { "LessThanRefused", QStringLiteral("<login:<3"), QString() },
    { "GreaterThanRefused", QStringLiteral("<login:>login:x"), QString() },
    { "CommandAfterBlanksRefused", QStringLiteral("<login:  <msg"), QString() },
};

// The row names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, ChatServerLoginTest, ::testing::ValuesIn(loginCases),
    [](const auto& info) { return std::string(info.param.name); });

// The game itself as the client: what the player types goes through its parser, and what the
// server answers is listed and parsed exactly as in play.
class ChatServerGameClientTest : public ChatServerTest, public ::testing::WithParamInterface<const char*> {
protected:
    void openGame()
    {
        // The page connects from its constructor, so the server has to be listening already.
        game = std::make_unique<ChatPageState>(server->url());
        game->resize(1920, 1080);
        game->show();
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return game->chatSocket->state() == ChatSocket::State::open; }, TestClient::waitLimitMs));
    }

    void type(const QString& text)
    {
        // The key press goes to the field itself, as a player's Return would, so the line passes
        // through the page's own parser.
        game->inputController->setFocus();
        game->inputController->setText(text);
        QTest::keyClick(game->inputController, Qt::Key_Return);
    }

    bool waitForListed(int count)
    {
        return QTest::qWaitFor([&] { return game->chatLines.size() >= count; }, TestClient::waitLimitMs);
    }

    // Null until openGame has run. As a member of the derived fixture it is destroyed before the
    // members of the base.
    std::unique_ptr<ChatPageState> game;
};

TEST_P(ChatServerGameClientTest, AHostileNameIsRefusedVisiblyAndTheOldNameKeepsTalking)
{
    Clients others = connectClients(1);
    openGame();
    // Both the other client and the game must be known to the server before anything is relayed,
    // or the other could miss a line.
    ASSERT_TRUE(waitForClientCount(2));
    type(QStringLiteral("<login:kim"));
    ASSERT_TRUE(waitForListed(1));
    // The game sent "<login:kim" and took the name from the server's answer, which is also the
    // first line of its list.
    ASSERT_EQ(game->nickname, QStringLiteral("kim"));

    type(QString::fromUtf8(GetParam()));
    ASSERT_TRUE(waitForListed(2));
    // The list now holds the accepted login at 0 and the refusal at 1; the relayed line follows at
    // 2.
    const QString answer = game->chatLines[1];
    EXPECT_TRUE(answer.startsWith(QStringLiteral("로그인 거부: "))) << answer.toStdString();
    EXPECT_EQ(game->nickname, QStringLiteral("kim"));
    EXPECT_EQ(server->nicknames(), QStringList({ QStringLiteral("kim") }));

    type(QStringLiteral("still me"));
    ASSERT_TRUE(others[0]->waitForReceived(1));
    EXPECT_EQ(others[0]->received(), QStringList({ QStringLiteral("kim : still me") }))
        << "the refusal reaches the sender alone and the next line is relayed under the old name";
    ASSERT_TRUE(waitForListed(3));
    EXPECT_EQ(game->chatLines[2], QStringLiteral("kim : still me"));
}

// A name that starts with a command character, with or without blanks before it, and a name that
// is empty or only an ideographic space.
INSTANTIATE_TEST_SUITE_P(TypedLines, ChatServerGameClientTest,
    ::testing::Values("<login:<3", "<login:>login:x", "<login:   <3", "<login:", "<login:\u3000"));

TEST_F(ChatServerTest, PlainLineReachesEveryClientIncludingTheSender)
{
    Clients clients = connectClients(3);
    clients[1]->socket().sendText(QStringLiteral("안녕 모두"));
    for (const auto& client : clients) {
        ASSERT_TRUE(client->waitForReceived(1));
        EXPECT_EQ(client->received(), QStringList({ QStringLiteral("안녕 모두") }));
    }
}

// The lines of one pass of the event loop go out together; each sender's stay in order and
// nobody's are lost or doubled, whatever the mix.
TEST_F(ChatServerTest, LinesOfSeveralSendersAtOnceReachEveryoneInEachSendersOrder)
{
    constexpr int senders = 3;
    constexpr int linesEach = 30;
    // The extra client sends nothing, so the order is also checked by someone who only listens.
    Clients clients = connectClients(senders + 1);
    for (int line = 0; line < linesEach; ++line) {
        // The senders take turns, so their lines are mixed on arrival. Each client expects 3 times
        // 30, that is 90 lines.
        for (int sender = 0; sender < senders; ++sender)
            clients[sender]->socket().sendText(QStringLiteral("s%1 line %2").arg(sender).arg(line));
    }
    for (const auto& client : clients) {
        ASSERT_TRUE(client->waitForReceived(senders * linesEach));
        // A doubled line may come late; this gives it time to show up in the count.
        QTest::qWait(20);
        ASSERT_EQ(client->received().size(), senders * linesEach);
        for (int sender = 0; sender < senders; ++sender) {
            // Only the order within one sender is fixed, so the lines are split by sender before
            // they are compared. The space after the number ends the prefix.
            const QStringList own = client->received().filter(QStringLiteral("s%1 ").arg(sender));
            QStringList expected;
            for (int line = 0; line < linesEach; ++line)
                expected.append(QStringLiteral("s%1 line %2").arg(sender).arg(line));
            EXPECT_EQ(own, expected);
        }
    }
}

// An answer to the sender alone takes its place among the lines relayed to everyone.
TEST_F(ChatServerTest, AnswersKeepTheirPlaceAmongRelayedLines)
{
    Clients clients = connectClients(1);
    TestClient& client = *clients[0];
    for (const char* line : { "before", "<login:kim", "between", "<login:", "after" })
        client.socket().sendText(QString::fromUtf8(line));
    ASSERT_TRUE(client.waitForReceived(5));
    // Each line sent gives this client exactly one back, either relayed or as an answer, so
    // positions match those of the lines sent.
    ASSERT_EQ(client.received().size(), 5);
    EXPECT_EQ(client.received()[0], QStringLiteral("before"));
    EXPECT_EQ(client.received()[1], QStringLiteral(">login:kim"));
    EXPECT_EQ(client.received()[2], QStringLiteral("between"));
    EXPECT_TRUE(client.received()[3].startsWith(QStringLiteral("로그인 거부: ")));
    EXPECT_EQ(client.received()[4], QStringLiteral("after"));
}

class ChatServerCommandLineTest : public ChatServerTest, public ::testing::WithParamInterface<QString> { };

// Relaying commands would loop (every client answering a relayed login) or let one client
// rename all the others (a relayed ">login:"), so none of them goes any further.
TEST_P(ChatServerCommandLineTest, IsNotRelayed)
{
    Clients clients = connectClients(2);
    clients[0]->socket().sendText(GetParam());
    // If the command had been relayed or answered, it would come before this line and the
    // comparison would fail for one of the clients.
    clients[0]->socket().sendText(QStringLiteral("plain"));
    for (const auto& client : clients) {
        ASSERT_TRUE(client->waitForReceived(1));
        EXPECT_EQ(client->received(), QStringList({ QStringLiteral("plain") }));
    }
    EXPECT_TRUE(server->nicknames().isEmpty());
}

// "<login" has no colon and "<Login:kim" has a capital letter, so neither counts as a login: they
// get no answer and set no name.
INSTANTIATE_TEST_SUITE_P(Lines, ChatServerCommandLineTest,
    ::testing::Values(QStringLiteral("<msg:hello"), QStringLiteral("<quit"), QStringLiteral("<login"),
        QStringLiteral("<Login:kim"), QStringLiteral("<"), QStringLiteral(">login:everyone"),
        QStringLiteral(">msg:hello"), QStringLiteral(">")));

TEST_F(ChatServerTest, TwoClientsLogInAndTalk)
{
    Clients clients = connectClients(2);
    TestClient& kim = *clients[0];
    TestClient& lee = *clients[1];
    kim.socket().sendText(QStringLiteral("<login:kim"));
    // Waiting for each answer before the next step fixes the order of the logins and of the lines
    // compared at the end.
    ASSERT_TRUE(kim.waitForReceived(1));
    lee.socket().sendText(QStringLiteral("<login:lee"));
    ASSERT_TRUE(lee.waitForReceived(1));

    kim.socket().sendText(QStringLiteral("kim: hi"));
    ASSERT_TRUE(lee.waitForReceived(2));
    lee.socket().sendText(QStringLiteral("lee: hello"));
    // Three for each client: its own login answer and both talk lines, since a sender gets its own
    // line back too.
    ASSERT_TRUE(kim.waitForReceived(3));
    ASSERT_TRUE(lee.waitForReceived(3));

    EXPECT_EQ(kim.received(),
        QStringList({ QStringLiteral(">login:kim"), QStringLiteral("kim: hi"), QStringLiteral("lee: hello") }));
    EXPECT_EQ(lee.received(),
        QStringList({ QStringLiteral(">login:lee"), QStringLiteral("kim: hi"), QStringLiteral("lee: hello") }));
    EXPECT_EQ(server->nicknames(), QStringList({ QStringLiteral("kim"), QStringLiteral("lee") }));
}

TEST_F(ChatServerTest, BinaryMessagesAreIgnored)
{
    Clients clients = connectClients(2);
    // The sender writes its frames by hand: the project's client never sends a binary message.
    RawClient sender(server->url(), RawClient::Behaviour::ignoresPings);
    ASSERT_TRUE(sender.handshake());
    QByteArray binary = textFrame("plain");
    // Turns the text frame into a binary one: the first byte holds the final-frame bit 0x80 and
    // opcode 2 for binary, where text has opcode 1.
    binary[0] = char(0x82);
    // Client frames have to be masked under the WebSocket protocol. The text frame follows in the
    // same write, so its arrival shows that the binary one was passed over without ending the
    // connection.
    sender.socket().write(masked(binary, newMaskKey()) + masked(textFrame("text"), newMaskKey()));
    for (const auto& client : clients) {
        ASSERT_TRUE(client->waitForReceived(1));
        EXPECT_EQ(client->received(), QStringList({ QStringLiteral("text") }));
        EXPECT_EQ(client->binaryCount(), 0);
    }
}

TEST_F(ChatServerTest, MessageOfTheSizeLimitIsRelayed)
{
    Clients clients = connectClients(2);
    // The limit counts bytes, and "x" takes one byte in UTF-8, so the number of characters equals
    // the limit.
    const QString largest(server->limits().maxLineBytes, u'x');
    clients[0]->socket().sendText(largest);
    ASSERT_TRUE(clients[1]->waitForReceived(1));
    EXPECT_EQ(clients[1]->received().first(), largest);
}

// Lines are framed by the server itself: every length class of the WebSocket frame header, at
// its edges, reaches a real client intact.
class ChatServerFrameLengthTest : public ChatServerTest, public ::testing::WithParamInterface<int> { };

TEST_P(ChatServerFrameLengthTest, ArrivesWhole)
{
    Clients clients = connectClients(2);
    const QString line = GetParam() == 0 ? QString() : QStringLiteral("n").repeated(GetParam());
    clients[0]->socket().sendText(line);
    ASSERT_TRUE(clients[1]->waitForReceived(1));
    EXPECT_EQ(clients[1]->received().first().size(), GetParam());
    EXPECT_EQ(clients[1]->received().first(), line);
}

// A payload of up to 125 bytes has its length in the basic header, 126 to 65535 use a 16-bit
// length field, and 65536 is the first to need the 64-bit one.
INSTANTIATE_TEST_SUITE_P(Bytes, ChatServerFrameLengthTest, ::testing::Values(0, 1, 125, 126, 127, 65535, 65536));

// An oversized message costs its sender the connection and reaches nobody.
TEST_F(ChatServerTest, OversizedMessageDisconnectsTheSenderAndIsNotRelayed)
{
    Clients clients = connectClients(2);
    TestClient& flooder = *clients[0];
    TestClient& other = *clients[1];
    flooder.socket().sendText(QString(server->limits().maxLineBytes + 1, u'x'));

    ASSERT_TRUE(flooder.waitUntilClosed());
    // 1009 is the WebSocket close code for a message that is too big.
    EXPECT_EQ(flooder.socket().closeCode(), quint16(1009));
    ASSERT_TRUE(waitForClientCount(1));
    // The first line the other client gets is this one, so no part of the oversized message was
    // passed on before it.
    other.socket().sendText(QStringLiteral("marker"));
    ASSERT_TRUE(other.waitForReceived(1));
    EXPECT_EQ(other.received(), QStringList({ QStringLiteral("marker") }));
    EXPECT_TRUE(flooder.received().isEmpty());
}

// The two ways a client leaves: through the socket's close call or by aborting the connection.
enum class ClientEnding { close,
    abort };

class ChatServerDisconnectTest : public ChatServerTest, public ::testing::WithParamInterface<ClientEnding> { };

TEST_P(ChatServerDisconnectTest, RemainingClientsKeepTalking)
{
    Clients clients = connectClients(3);
    clients[1]->socket().sendText(QStringLiteral("<login:leaving"));
    // The answer shows that the name is registered, so the empty list checked below means it was
    // removed when its owner left.
    ASSERT_TRUE(clients[1]->waitForReceived(1));
    if (GetParam() == ClientEnding::close)
        clients[1]->socket().close();
    else
        clients[1]->socket().abort();
    ASSERT_TRUE(waitForClientCount(2));
    EXPECT_TRUE(server->nicknames().isEmpty());

    clients[0]->socket().sendText(QStringLiteral("still here"));
    // Index 1 is the client that left; the other two, connected before and after it, must both
    // still be served.
    for (const int index : { 0, 2 }) {
        ASSERT_TRUE(clients[index]->waitForReceived(1));
        EXPECT_EQ(clients[index]->received(), QStringList({ QStringLiteral("still here") }));
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, ChatServerDisconnectTest,
    ::testing::Values(ClientEnding::close, ClientEnding::abort),
    [](const auto& info) { return info.param == ClientEnding::close ? "Close" : "Abort"; });

TEST_F(ChatServerTest, SecondServerOnTheSamePortFailsWithAReason)
{
    ChatServer second;
    EXPECT_FALSE(second.listen(QHostAddress::LocalHost, server->port()));
    EXPECT_FALSE(second.errorString().isEmpty());
    // The failed attempt leaves the first server listening at its own address.
    EXPECT_EQ(server->url(), QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server->port())));
}

} // namespace
