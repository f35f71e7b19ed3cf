/*
 * Runs the built chat server as a child process and checks what an operator and a client see of
 * it: output lines, exit codes and replies. The fixture finds the program before each test and
 * ends a process still running after it. Tests that need a serving process start it on port 0 and
 * wait for its first output line before going on. The refusal and file limit cases are tables
 * whose rows become separate tests.
 */
#include "support/test_client.h"

#include "chat_server.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <QFile>
#include <sys/resource.h>
#endif

namespace {

constexpr int waitLimitMs = 10000;

// The server program is built into the same folder as this test program.
QString serverProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("tunnix-chat-server"),
        { QCoreApplication::applicationDirPath() });
}

// A loopback port where nothing listens, the same one for the whole test program.
quint16 closedPort()
{
    // The probe frees the port when the lambda returns. Keeping the number matters because the
    // arguments and the expected message ask for it in separate calls.
    static const quint16 port = [] {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }();
    return port;
}

class MainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = serverProgram();
        // Skipping in SetUp() keeps the test body from running, so bodies can rely on a program
        // path.
        if (program.isEmpty())
            GTEST_SKIP() << "tunnix-chat-server is not built next to the tests";
    }

    void TearDown() override
    {
        // A listening server is still running when its test is done, and a failed ASSERT leaves a
        // test early, so the process is ended here.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(waitLimitMs);
        }
    }

    QString program;
    QProcess process;
};

TEST_F(MainTest, AnnouncesItsAddressAndServesClients)
{
    // Text mode, so lines end in a plain newline on Windows too.
    process.start(program, { QStringLiteral("--port"), QStringLiteral("0") }, QIODevice::ReadWrite | QIODevice::Text);
    ASSERT_TRUE(process.waitForStarted(waitLimitMs));
    while (!process.canReadLine())
        ASSERT_TRUE(process.waitForReadyRead(waitLimitMs)) << "no line from the server";
    const QString line = QString::fromUtf8(process.readLine()).trimmed();
    // The port must start with 1 to 9, so the server has to name the port it got, not the 0 it was
    // given.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^chat server listening on (ws://127\\.0\\.0\\.1:[1-9][0-9]*)$"))
                                              .match(line);
    ASSERT_TRUE(match.hasMatch()) << line.toStdString();

    {
        TestClient client(QUrl(match.captured(1)));
        ASSERT_TRUE(client.waitUntilOpen());
        // The login comes back without its inner and trailing spaces; the second text comes back
        // to its sender unchanged.
        client.socket().sendText(QStringLiteral("<login: kim "));
        client.socket().sendText(QStringLiteral("private words"));
        ASSERT_TRUE(client.waitForReceived(2));
        EXPECT_EQ(client.received(), QStringList({ QStringLiteral(">login:kim"), QStringLiteral("private words") }));
        // Going away, as a game does when its window closes.
        client.socket().close(1001);
        ASSERT_TRUE(client.waitUntilClosed());
    }

    // The operator sees each event on a line of its own, and no texts (not asked for).
    QString log;
    // The address line was read above, so the log gathers only what follows it, over as many reads
    // as it takes.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        log += QString::fromUtf8(process.readAllStandardOutput());
        return log.contains(QStringLiteral("disconnect #1"));
    },
        waitLimitMs))
        << log.toStdString();
    const QStringList lines = log.split(u'\n', Qt::SkipEmptyParts);
    // Exactly three lines: a logged text would add a fourth.
    ASSERT_EQ(lines.size(), 3) << log.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("connect #1 from 127.0.0.1:")));
    EXPECT_EQ(lines[1], QStringLiteral("login #1"));
    // The client's socket goes away with it, which closes with "going away".
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("disconnect #1 (closed by the client, code 1001) after ")))
        << lines[2].toStdString();
    // Two texts were sent and one line is counted, so the login does not count.
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(" s, 1 lines (0 connected)"))) << lines[2].toStdString();
}

struct RefusalCase {
    const char* name;
    // "PORT" stands for a port that is already taken, "CLOSED" for one where nothing listens.
    QStringList arguments;
    int expectedExitCode;
    QString expectedText;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const RefusalCase& row, std::ostream* out)
{
    *out << row.name;
}

class MainRefusalTest : public MainTest,
                        public ::testing::WithParamInterface<RefusalCase> { };

TEST_P(MainRefusalTest, StopsWithAMessageAndNonZeroExit)
{
    ChatServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::LocalHost, 0));
    QStringList arguments = GetParam().arguments;
    arguments.replaceInStrings(QStringLiteral("PORT"), QString::number(occupant.port()));
    arguments.replaceInStrings(QStringLiteral("CLOSED"), QString::number(closedPort()));
    process.start(program, arguments, QIODevice::ReadWrite | QIODevice::Text);
    // The occupying server must keep running its event loop, so the wait polls instead of blocking.
    ASSERT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, waitLimitMs));
    // The exit code means something only after a normal exit, not after a crash.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), GetParam().expectedExitCode);
    QString expectedText = GetParam().expectedText;
    expectedText.replace(QStringLiteral("PORT"), QString::number(occupant.port()));
    expectedText.replace(QStringLiteral("CLOSED"), QString::number(closedPort()));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(errors.contains(expectedText)) << errors.toStdString();
}

// Exit code 1 goes with an address that cannot be used, 2 with a bad argument: 70000 is above the
// highest port, 65535.
const RefusalCase refusalCases[] = {
    { "PortInUse", { QStringLiteral("--port"), QStringLiteral("PORT") }, 1,
        QStringLiteral("cannot listen on 127.0.0.1 port PORT") },
    { "BadPort", { QStringLiteral("--port"), QStringLiteral("70000") }, 2, QStringLiteral("\"70000\"") },
#ifdef TUNNIX_WITH_REDIS
    { "RedisUnreachable", { "--port", "0", "--redis", "127.0.0.1:CLOSED" }, 1,
        QStringLiteral("chat server: cannot reach Redis at 127.0.0.1:CLOSED: ") },
#endif
};

// Row names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, MainRefusalTest, ::testing::ValuesIn(refusalCases),
    [](const auto& info) { return std::string(info.param.name); });

#ifdef Q_OS_UNIX

struct FileLimitCase {
    const char* name;
    rlim_t soft;
    rlim_t hard;
    bool expectWarning;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const FileLimitCase& row, std::ostream* out)
{
    *out << row.name;
}

class MainFileLimitTest : public MainTest, public ::testing::WithParamInterface<FileLimitCase> { };

// A service starts with room for 1,024 open files; each client needs one.
TEST_P(MainFileLimitTest, RaisesItsLimitAndWarnsWhenTheClientsStillCannotFit)
{
    const FileLimitCase row = GetParam();
    // Runs in the child between fork and exec, so the limits bind the server and leave this
    // process alone.
    process.setChildProcessModifier([row] {
        const rlimit limit { row.soft, row.hard };
        setrlimit(RLIMIT_NOFILE, &limit);
    });
    process.start(program, { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--max-connections"), QStringLiteral("1000") },
        QIODevice::ReadWrite | QIODevice::Text);
    ASSERT_TRUE(process.waitForStarted(waitLimitMs));
    while (!process.canReadLine())
        ASSERT_TRUE(process.waitForReadyRead(waitLimitMs)) << "the server did not start listening";
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    QFile limits(QStringLiteral("/proc/%1/limits").arg(process.processId()));
    ASSERT_TRUE(limits.open(QIODevice::ReadOnly));
    const QString openFiles = QString::fromLatin1(limits.readAll()).split(u'\n').filter(QStringLiteral("Max open files")).value(0);
    // simplified() folds the column padding, giving Max, open, files, soft limit, hard limit,
    // unit; so index 3 is the soft limit.
    const QStringList fields = openFiles.simplified().split(u' ');
    ASSERT_GE(fields.size(), 5) << openFiles.toStdString();
    if (row.expectWarning) {
        // The 100 is the hard limit of the one row that warns; another such row would need its own
        // number here.
        EXPECT_TRUE(errors.contains(QStringLiteral("warning: only 100 files may be open at once")))
            << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("--max-connections 1000"))) << errors.toStdString();
    } else {
        EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
        // 1064 is 64 more than the 1000 connections asked for, so a limit of just 1000 would fail.
        EXPECT_GE(fields[3].toLongLong(), 1064) << "soft limit: " << openFiles.toStdString();
    }
}

// With 256 and 4096 the soft limit can be raised past 1000; with 100 and 100 it already stands at
// the hard limit.
const FileLimitCase fileLimitCases[] = {
    { "SoftLimitRaised", 256, 4096, false },
    { "HardLimitTooLow", 100, 100, true },
};

INSTANTIATE_TEST_SUITE_P(Table, MainFileLimitTest, ::testing::ValuesIn(fileLimitCases),
    [](const auto& info) { return std::string(info.param.name); });

#endif

} // namespace
