/*
 * Runs the real server program as a child process and checks what an operator and a client see of
 * it. The fixture finds the program, skips the test if there is none, and ends the process
 * afterwards. One test reads the announced address from standard output and connects a client to
 * it. The parameterized test starts the program with arguments it must refuse and checks the exit
 * code and the error output.
 */
#include "test_client.h"

#include "chat_server.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "chat/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

constexpr int waitLimitMs = 10000;

// The server program is built into the same folder as this test program.
QString serverProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("tunnix-chat-server"),
        { QCoreApplication::applicationDirPath() });
}

class ServerProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = serverProgram();
        // A skip in SetUp keeps the test body from running. TearDown still runs, but finds no
        // process to end.
        if (program.isEmpty())
            GTEST_SKIP() << "tunnix-chat-server is not built next to the tests";
    }

    void TearDown() override
    {
        // A listening server does not stop by itself, and a failed ASSERT leaves the test early,
        // so the process is ended here.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(waitLimitMs);
        }
    }

    QString program;
    QProcess process;
};

TEST_F(ServerProcessTest, AnnouncesItsAddressAndServesClients)
{
    // Port 0 lets the system pick a free port, so the real number has to be read from the server's
    // output.
    process.start(program, { QStringLiteral("--port"), QStringLiteral("0") });
    ASSERT_TRUE(process.waitForStarted(waitLimitMs));
    // One readyRead may bring only part of a line, so the wait repeats until a whole line is
    // there.
    while (!process.canReadLine())
        ASSERT_TRUE(process.waitForReadyRead(waitLimitMs)) << "no line from the server";
    const QString line = QString::fromUtf8(process.readLine()).trimmed();
    // The pattern [1-9][0-9]* does not match port 0, so the line must name the port really in use.
    // Capture 1 is the URL the client opens.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^chat server listening on (ws://127\\.0\\.0\\.1:[1-9][0-9]*)$"))
            .match(line);
    ASSERT_TRUE(match.hasMatch()) << line.toStdString();

    TestClient client(QUrl(match.captured(1)));
    ASSERT_TRUE(client.waitUntilOpen());
    client.socket().sendTextMessage(QStringLiteral("<login: kim "));
    ASSERT_TRUE(client.waitForReceived(1));
    EXPECT_EQ(client.received(), QStringList({ QStringLiteral(">login:kim") }));
}

struct RefusalCase {
    const char* name;
    QStringList arguments; // "PORT" stands for a port that is already taken
    int expectedExitCode;
    QString expectedText;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const RefusalCase& row, std::ostream* out)
{
    *out << row.name;
}

class ServerProcessRefusalTest : public ServerProcessTest,
                                 public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ServerProcessRefusalTest, StopsWithAMessageAndNonZeroExit)
{
    ChatServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::LocalHost, 0));
    QStringList arguments = GetParam().arguments;
    // The match is case-sensitive, so with port 40123 the list { "--port", "PORT" } becomes {
    // "--port", "40123" } and the option name stays.
    arguments.replaceInStrings(QStringLiteral("PORT"), QString::number(occupant.port()));
    process.start(program, arguments);
    // The occupying server must keep running its event loop, so the wait polls instead of blocking.
    ASSERT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, waitLimitMs));
    // The exit code means something only if the process did not crash.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), GetParam().expectedExitCode);
    QString expectedText = GetParam().expectedText;
    expectedText.replace(QStringLiteral("PORT"), QString::number(occupant.port()));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(errors.contains(expectedText)) << errors.toStdString();
}

// Exit code 1 stands for a failed listen and 2 for options that were refused, here a port above
// 65535.
const RefusalCase refusalCases[] = {
    { "PortInUse", { QStringLiteral("--port"), QStringLiteral("PORT") }, 1,
        QStringLiteral("cannot listen on 127.0.0.1 port PORT") },
    { "BadPort", { QStringLiteral("--port"), QStringLiteral("70000") }, 2, QStringLiteral("\"70000\"") },
};

INSTANTIATE_TEST_SUITE_P(Table, ServerProcessRefusalTest, ::testing::ValuesIn(refusalCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
