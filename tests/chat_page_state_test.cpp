/*
 * Drives a whole chat page against local servers and checks what goes out, what is listed, what
 * the console says and what stays in the input field. Typed text passes through the page's command
 * handling to the socket, and lines come back from the server into the list, where a login command
 * can also change the nickname. The later tests cover connections that are slow, refused, dropped
 * or lost, using a server that never finishes the handshake or a port nobody listens on. Socket
 * and widget changes need the event loop, so the tests wait for a state or a frame before they
 * check.
 */
#include "chat/chat_connection_line.h"
#include "chat/chat_line_view.h"
#include "engine/game_view.h"
#include "support/chat_page_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using ChatPageStateTest = ChatPageFixture;

TEST_F(ChatPageStateTest, ATypedLineGoesOutUnderTheNicknameAndTheListWaitsForTheServer)
{
    openConnected();
    // The blanks around the word are dropped before the nickname is put in front, so the server
    // gets "Empty : hello".
    type(QStringLiteral("  hello  "));
    ASSERT_TRUE(waitForReceived(1));
    EXPECT_EQ(server.received(), QStringList { QStringLiteral("Empty : hello") });
    EXPECT_TRUE(page->chatLines.isEmpty()) << "no local echo";
    ASSERT_TRUE(QTest::qWaitFor([this] { return field().text().isEmpty(); }, 2000));
    EXPECT_TRUE(page->inputFocusNode.hasPrimaryFocus()) << "the keyboard comes back after the frame";
}

// A typed line, the nickname the page holds afterwards and the lines the server gets for it. An
// empty list means the command is handled on the page alone.
struct TypedCase {
    const char* typed;
    const char* nickname;
    std::vector<const char*> sent;
};

TEST_F(ChatPageStateTest, TypedCommandLinesAndLoginLines)
{
    openConnected();
    // The rows share one page, so their order matters: ">login" empties the nickname and the rows
    // after it still expect it empty. The first row shows that the name changes before the line is
    // built, since it already goes out under "player1". A "<login:" line goes out without a prefix
    // and leaves the nickname alone.
    const std::vector<TypedCase> cases {
        { ">login:player1", "player1", { "player1 : >login:player1" } },
        { ">login", "", { " : >login" } },
        { "<login:bob", "", { "<login:bob" } },
        { "<msg:hi", "", {} },
        { "<quit", "", {} },
    };
    int expectedTotal = 0;
    for (const TypedCase& c : cases) {
        type(QString::fromUtf8(c.typed));
        expectedTotal += int(c.sent.size());
        waitForFrame();
        EXPECT_EQ(page->nickname, QString::fromUtf8(c.nickname)) << c.typed;
        EXPECT_TRUE(field().text().isEmpty()) << c.typed << ": a handled line is cleared too";
    }
    // The rows add up to three lines. The short wait after them gives a surplus line, such as one
    // from "<msg:hi", time to arrive and fail the comparison.
    ASSERT_TRUE(waitForReceived(expectedTotal));
    QTest::qWait(50);
    QStringList expected;
    for (const TypedCase& c : cases) {
        for (const char* line : c.sent)
            expected.append(QString::fromUtf8(line));
    }
    EXPECT_EQ(server.received(), expected);
    EXPECT_TRUE(console.lines().contains(QStringLiteral("메세지 : hi")));
    EXPECT_TRUE(console.lines().contains(QStringLiteral("종료")));
}

TEST_F(ChatPageStateTest, BlankInputSendsNothingAndKeepsItsText)
{
    openConnected();
    type(QStringLiteral(" \t "));
    waitForFrame();
    EXPECT_EQ(field().text(), QStringLiteral(" \t "));
    // Lines arrive in the order they are sent: once this one is there, a line the blank input
    // had sent would be there before it.
    type(QStringLiteral("after the blank"));
    ASSERT_TRUE(waitForReceived(1));
    EXPECT_EQ(server.received(), QStringList { QStringLiteral("Empty : after the blank") });
}

TEST_F(ChatPageStateTest, ReceivedLinesAreLoggedParsedAndListedInOrder)
{
    openConnected();
    peer().sendText(QStringLiteral("first"));
    peer().sendText(QString());
    peer().sendText(QStringLiteral(">login:neo"));
    // A binary message has no text of its own, so it is listed as its byte values in decimal.
    sendBinary(peer(), QByteArray("\x01\x02\x03", 3));
    ASSERT_TRUE(waitForLines(4));
    // The empty message keeps its place as a row, and the login command is listed as well as
    // obeyed.
    EXPECT_EQ(page->chatLines, (QStringList { "first", "", ">login:neo", "[1, 2, 3]" }));
    EXPECT_EQ(page->chatList()->model()->rowCount(), 4);
    EXPECT_EQ(page->nickname, QStringLiteral("neo"));
    EXPECT_TRUE(console.lines().contains(QStringLiteral("listen - first")));
    EXPECT_TRUE(console.lines().contains(QStringLiteral("listen - [1, 2, 3]")));
    // Each line is logged as heard before it is parsed. indexOf gives -1 for a missing entry, so a
    // missing parser line fails here too.
    EXPECT_LT(console.lines().indexOf(QStringLiteral("listen - first")), console.lines().indexOf(QStringLiteral("parser - first")));

    type(QStringLiteral("hi"));
    ASSERT_TRUE(waitForReceived(1));
    // The name set by the received login command is used for the next typed line.
    EXPECT_EQ(server.received().last(), QStringLiteral("neo : hi"));
}

TEST_F(ChatPageStateTest, AReceivedLoginCommandIsAnsweredAndListed)
{
    openConnected();
    peer().sendText(QStringLiteral("<login:  spaced "));
    ASSERT_TRUE(waitForReceived(1));
    // The command goes back exactly as it came, with its blanks, and without the nickname prefix
    // that ordinary lines get.
    EXPECT_EQ(server.received(), QStringList { QStringLiteral("<login:  spaced ") });
    EXPECT_EQ(page->chatLines, QStringList { QStringLiteral("<login:  spaced ") });
}

TEST_F(ChatPageStateTest, TheListJumpsToItsEndAfterEachLineEvenWhenScrolledUp)
{
    openConnected();
    for (int i = 0; i < 80; ++i)
        peer().sendText(QStringLiteral("line %1").arg(i));
    ASSERT_TRUE(waitForLines(80));
    QScrollBar& bar = *page->listScroller;
    // Checking for a maximum above 0 matters: before the list overflows, value and maximum can
    // both be 0 and would look like the end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.maximum() > 0 && bar.value() == bar.maximum(); }, 3000));
    // Moves the view away from the end, so that only a new jump can bring it back.
    bar.setValue(0);
    peer().sendText(QStringLiteral("newest"));
    ASSERT_TRUE(waitForLines(81));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.value() == bar.maximum(); }, 3000));
}

TEST_F(ChatPageStateTest, ALongLineIsShownWholeOverSeveralRows)
{
    openConnected();
    peer().sendText(QStringLiteral("short"));
    // That is 440 characters, enough to wrap over several rows at the panel's width.
    peer().sendText(QStringLiteral("long words ").repeated(40));
    ASSERT_TRUE(waitForLines(2));
    QAbstractItemView& list = *page->chatList();
    // Gives the view time to lay its rows out before their rectangles are read.
    QTest::qWait(50);
    const int shortHeight = list.visualRect(list.model()->index(0, 0)).height();
    const int longHeight = list.visualRect(list.model()->index(1, 0)).height();
    EXPECT_GT(longHeight, 4 * shortHeight);
}

TEST_F(ChatPageStateTest, MarkupAndControlCharactersStayPlainText)
{
    openConnected();
    const QString markup = QStringLiteral("<b>bold</b> <img src=\"file:///etc/passwd\"> \x1b[31mred");
    peer().sendText(markup);
    ASSERT_TRUE(waitForLines(1));
    // The model hands out the text untouched, escape character included. The console differs: it
    // prints that character as the four visible characters \x1B, so a received line cannot send
    // control sequences to a terminal.
    EXPECT_EQ(page->chatList()->model()->index(0, 0).data().toString(), markup);
    EXPECT_TRUE(console.lines().contains(QStringLiteral("listen - <b>bold</b> <img src=\"file:///etc/passwd\"> \\x1B[31mred")))
        << console.lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ChatPageStateTest, LinesTypedBeforeTheConnectionOpensGoOutInOrder)
{
    page = std::make_unique<ChatPageState>(server.url());
    ASSERT_EQ(page->chatSocket->state(), ChatSocket::State::opening);
    // No event runs between the two sends, so the connection is still opening for both. The second
    // text replaces the first in the field, which means that the first has to be kept elsewhere to
    // go out at all.
    page->inputController->setText(QStringLiteral("one"));
    page->sendMessage();
    page->inputController->setText(QStringLiteral("two"));
    page->sendMessage();
    ASSERT_TRUE(waitForReceived(2));
    EXPECT_EQ(server.received(), (QStringList { "Empty : one", "Empty : two" }));

    // They went out, so a later end of the connection does not report them as lost.
    peer().close(1000, {});
    ASSERT_TRUE(QTest::qWaitFor([this] { return page->chatSocket->state() == ChatSocket::State::ended; }, 5000));
    EXPECT_TRUE(console.lines().filter(QStringLiteral("not sent")).isEmpty()) << console.lines().join(u'|').toStdString();
}

// Takes TCP connections but never answers the WebSocket handshake, so a client stays in its
// opening state until the test drops the connection.
class SilentServer {
public:
    SilentServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One signal may find several connections waiting, so the loop takes them until none
            // is left and dropClients can reach them all.
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                m_sockets.append(socket);
        });
        // Port 0 lets the system choose a free port; url() reads the chosen one back.
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(m_server.serverPort())); }
    bool waitForClient()
    {
        return QTest::qWaitFor([this] { return !m_sockets.isEmpty(); }, 5000);
    }
    void dropClients()
    {
        for (const QPointer<QTcpSocket>& socket : m_sockets) {
            // A socket that has been deleted in the meantime leaves a null pointer in the list.
            if (socket)
                socket->abort();
        }
    }

private:
    // Accepted sockets are children of the server and go with it.
    QList<QPointer<QTcpSocket>> m_sockets;
    // Declared after the list, so it is destroyed first: the sockets it deletes clear their
    // pointers while the list still exists.
    QTcpServer m_server;
};

// Gives an address that refuses connections: the system picks a free port, and the listener on it
// is closed again. The number is read before the close, because a server that is not listening
// reports port 0.
QUrl unusedPortUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port));
}

// The console line expected for a typed line that never reached the server. It names the text as
// typed, without the nickname prefix.
QString notSent(const QString& typed)
{
    return QStringLiteral("chat - not sent, the chat server is not connected: ") + typed;
}

// With refused nothing listens on the port. With handshakeDropped the TCP connection is made,
// stays unanswered and is then cut by the test.
enum class Failure { refused,
    handshakeDropped };

struct FailedOpeningCase {
    const char* name;
    Failure failure;
    // Typed into the field, and not sent, before the connection fails.
    const char* draft;
    // What the field holds once the connection has failed: the last unsent line, or the draft if
    // there was one.
    const char* fieldAfter;
};

class ChatPageStateFailedOpeningTest : public ChatPageFixture, public ::testing::WithParamInterface<FailedOpeningCase> { };

TEST_P(ChatPageStateFailedOpeningTest, LinesTypedWhileOpeningAreNamedAndTheLastComesBack)
{
    const FailedOpeningCase& c = GetParam();
    SilentServer silent;
    page = std::make_unique<ChatPageState>(c.failure == Failure::refused ? unusedPortUrl() : silent.url());
    page->resize(1920, 1080);
    page->show();
    // Typed before the event loop has run once, so the refused connection is still opening.
    ASSERT_EQ(page->chatSocket->state(), ChatSocket::State::opening);
    // Three of the four lines need the server. "<msg:" is handled on the page, so it must show up
    // in the console and not among the unsent lines.
    for (const char* line : { "one", "<login:bob", "<msg:stays here", "two" })
        type(QString::fromUtf8(line));
    if (c.failure == Failure::handshakeDropped) {
        ASSERT_TRUE(silent.waitForClient());
        waitForFrame();
        EXPECT_EQ(field().text(), QStringLiteral("two")) << "a line waiting for the connection stays in the field";
        EXPECT_EQ(barText(), ChatConnectionLine::openingText());
        // Replaces the waiting "two" with new text, which the failure must not overwrite. Setting
        // the text sends nothing, so the draft is not reported as unsent either.
        field().setText(QString::fromUtf8(c.draft));
        ASSERT_EQ(page->chatSocket->state(), ChatSocket::State::opening);
        silent.dropClients();
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return page->chatSocket->state() == ChatSocket::State::ended; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return field().text() == QString::fromUtf8(c.fieldAfter); }, 3000))
        << "the field holds \"" << field().text().toStdString() << '"';
    // One more frame shows that the field keeps this text and is not cleared or refilled late.
    waitForFrame();
    EXPECT_EQ(field().text(), QString::fromUtf8(c.fieldAfter));

    const QStringList chatLines = console.lines().filter(QRegularExpression(QStringLiteral("^chat - ")));
    ASSERT_FALSE(chatLines.isEmpty());
    EXPECT_TRUE(chatLines.first().startsWith(QStringLiteral("chat - cannot connect to "))) << chatLines.first().toStdString();
    // After the one line about the failed connection come the unsent lines in the order they were
    // typed, each named once.
    EXPECT_EQ(chatLines.mid(1), (QStringList { notSent("one"), notSent("<login:bob"), notSent("two") }));
    EXPECT_TRUE(console.lines().contains(QStringLiteral("메세지 : stays here")));
}

// With an empty draft the last unsent line, "two", is in the field afterwards. With a draft the
// draft stays, and "two" is found in the console only.
INSTANTIATE_TEST_SUITE_P(Failures, ChatPageStateFailedOpeningTest,
    ::testing::Values(FailedOpeningCase { "RefusedWithAnEmptyField", Failure::refused, "", "two" },
        FailedOpeningCase { "HandshakeDroppedWithADraftInTheField", Failure::handshakeDropped, "draft", "draft" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChatPageStateTest, LinesStillHeldBackWhenTheScreenGoesAreNamed)
{
    SilentServer silent;
    open(silent.url());
    ASSERT_TRUE(silent.waitForClient());
    type(QStringLiteral("goodbye"));
    // Destroying the page while the handshake is still unanswered is the last chance to report the
    // held line.
    page.reset();
    EXPECT_TRUE(console.lines().contains(notSent(QStringLiteral("goodbye")))) << console.lines().join(u'|').toStdString();
}

// The server goes away and comes back. The top bar says what became of the connection, a line
// typed meanwhile stays in the field, each send tries once to connect again, and the line goes
// out exactly once when the server is back.
TEST_F(ChatPageStateTest, ALostServerIsShownAndAHeldLineGoesOutOnceWhenItIsBack)
{
    openConnected();
    const QLabel* bar = page->findChild<QLabel*>(QStringLiteral("chatConnectionLine"));
    ASSERT_NE(bar, nullptr) << "the top bar has no line about the connection";
    EXPECT_FALSE(bar->isVisible()) << "while open the top bar is empty";
    EXPECT_TRUE(bar->text().isEmpty());
    EXPECT_EQ(bar->font(), page->chatList()->font()) << "the panel's font";

    server.stop();
    ASSERT_TRUE(QTest::qWaitFor([this] { return page->chatSocket->state() == ChatSocket::State::ended; }, 5000));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->text(), ChatConnectionLine::endedText());

    // Drops what the lost connection logged, so the lines checked below come from the new attempt.
    console.clear();
    type(QStringLiteral("are you there"));
    EXPECT_EQ(page->chatSocket->state(), ChatSocket::State::opening) << "a send connects again";
    EXPECT_EQ(bar->text(), ChatConnectionLine::openingText());
    // The server is still stopped, so the attempt made by the send ends as well and the line is
    // handed back.
    ASSERT_TRUE(QTest::qWaitFor([this] { return page->chatSocket->state() == ChatSocket::State::ended; }, 5000));
    waitForFrame();
    EXPECT_EQ(bar->text(), ChatConnectionLine::notSentText());
    EXPECT_EQ(field().text(), QStringLiteral("are you there"));
    EXPECT_TRUE(page->inputFocusNode.hasPrimaryFocus());
    EXPECT_TRUE(console.lines().contains(QStringLiteral("chat - not sent, the chat server is not connected: are you there")))
        << console.lines().join(u'|').toStdString();

    // Nothing tries again by itself, even with the server back.
    ASSERT_TRUE(server.start());
    QTest::qWait(500);
    // The one peer is the connection from the start of the test; a retry by the page would have
    // made it two.
    EXPECT_EQ(server.peers().size(), 1);
    EXPECT_EQ(page->chatSocket->state(), ChatSocket::State::ended);

    // The held line is still in the field, so Return alone sends it again and opens the second
    // connection counted below.
    QTest::keyClick(&field(), Qt::Key_Return);
    ASSERT_TRUE(waitForReceived(1));
    EXPECT_EQ(page->chatSocket->state(), ChatSocket::State::open);
    EXPECT_TRUE(QTest::qWaitFor([this] { return field().text().isEmpty(); }, 3000)) << "the sent line leaves the field";
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(bar->text().isEmpty());
    // Leaves time for a second copy to arrive, in case the line were both held from the failed
    // attempt and sent anew.
    QTest::qWait(300);
    EXPECT_EQ(server.received(), QStringList { QStringLiteral("Empty : are you there") }) << "sent once";
    EXPECT_EQ(server.peers().size(), 2);

    // Console-only commands still work without a server, and ask for no connection.
    server.stop();
    ASSERT_TRUE(QTest::qWaitFor([this] { return page->chatSocket->state() == ChatSocket::State::ended; }, 5000));
    type(QStringLiteral("<msg:offline"));
    waitForFrame();
    EXPECT_TRUE(field().text().isEmpty());
    EXPECT_EQ(page->chatSocket->state(), ChatSocket::State::ended);
    EXPECT_TRUE(console.lines().contains(QStringLiteral("메세지 : offline")));
}

// Lines sent while the first connection is still being made wait in the field, under a bar that
// says so, and go out once, in order, when it opens.
TEST_F(ChatPageStateTest, SendingTwiceWhileOpeningHoldsTheLineOnce)
{
    SilentServer silent;
    open(silent.url());
    ASSERT_TRUE(silent.waitForClient());
    EXPECT_EQ(barText(), ChatConnectionLine::openingText());
    type(QStringLiteral("hello"));
    // The first Return left the text in the field, so this one sends the same line again while it
    // is already waiting.
    QTest::keyClick(&field(), Qt::Key_Return);
    waitForFrame();
    EXPECT_EQ(field().text(), QStringLiteral("hello"));
    silent.dropClients();
    ASSERT_TRUE(QTest::qWaitFor([this] { return page->chatSocket->state() == ChatSocket::State::ended; }, 5000));
    EXPECT_EQ(barText(), ChatConnectionLine::notSentText());
    // One entry for two sends shows that the repeated line was held only once.
    EXPECT_EQ(console.lines().filter(QStringLiteral("not sent")), QStringList { notSent(QStringLiteral("hello")) });
}

TEST_F(ChatPageStateTest, ARefusedConnectionIsOneConsoleLineAndTheGameGoesOn)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    // Kept as text, because the test counts the console lines that contain this address.
    const QString url = QStringLiteral("ws://127.0.0.1:%1").arg(closedPort);
    open(QUrl(url));
    ASSERT_TRUE(QTest::qWaitFor([this] { return page->chatSocket->state() == ChatSocket::State::ended; }, 5000));
    // A repeated report or a retry would add its line in this time and raise the count above one.
    QTest::qWait(100);
    int mentions = 0;
    for (const QString& line : console.lines())
        mentions += line.contains(url) ? 1 : 0;
    EXPECT_EQ(mentions, 1) << console.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(page->gameView()->isLoopRunning());
}

}
