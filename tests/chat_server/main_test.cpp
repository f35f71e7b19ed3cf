/*
 * Starts the server program as a child process and checks it from the outside, through its output
 * lines, its exit status and the bytes it sends over loopback connections. A base fixture finds
 * the program and kills whatever a test leaves running; the fixtures derived from it take rows
 * from a table or start the server and read its port from the first output line, which must happen
 * before a peer can connect. The protocol checks are data: builder functions fill tables of steps
 * and expected answers, one function plays a row on a connection of its own, and its verdict goes
 * into a summary table, so one bad row does not stop the rest.
 */
#include "support/test_client.h"
#include "support/websocket_peer.h"

#include "chat_server.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <array>
#include <iostream>
#include <map>
#include <optional>

#ifdef Q_OS_UNIX
#include <QFile>
#include <sys/resource.h>
#endif

namespace {

// An upper bound and not a delay: the waits that use it return as soon as their condition holds,
// so a large value costs time only when a test is about to fail.
constexpr int waitLimitMs = 10000;

// The server program is built into the same folder as this test program. TUNNIX_CHAT_SERVER
// names another build instead, to hold an older server to the same cases.
QString serverProgram()
{
    // A variable that is unset or empty falls through to the search below. A value that is set is
    // returned unchecked, so a wrong path shows up when the process is started and not as a
    // skipped test.
    if (const QString other = qEnvironmentVariable("TUNNIX_CHAT_SERVER"); !other.isEmpty())
        return other;
    // With a folder list given, only those folders are searched and not PATH, so an installed
    // server is not picked up by accident. The result is empty when nothing is found, which SetUp
    // turns into a skip.
    return QStandardPaths::findExecutable(QStringLiteral("tunnix-chat-server"),
        { QCoreApplication::applicationDirPath() });
}

// A loopback port where nothing listens, the same one for the whole test program.
quint16 closedPort()
{
    // Port 0 lets the system pick a free port, and the probe's destructor stops listening on it
    // again. The static keeps the first answer: the refusal test asks once for the arguments and
    // once for the expected message, and the two must agree.
    static const quint16 port = [] {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }();
    return port;
}

// GoogleTest builds a new fixture object for each test, so each one has its own child process and
// nothing carries over between them.
class MainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests that derive from this fixture and override SetUp must call this one first, since
        // they start whatever path it leaves in `program`.
        program = serverProgram();
        if (program.isEmpty())
            GTEST_SKIP() << "tunnix-chat-server is not built next to the tests";
    }

    void TearDown() override
    {
        // This also runs after a failed ASSERT has left the test body early, so a server that is
        // still up does not outlive its test. Waiting after the kill lets QProcess see the end
        // before it is destroyed.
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
    // A read may bring only part of a line, so the loop goes on until a newline is there. The wait
    // fails when the time is up or the server has ended, which stops the test instead of looping.
    while (!process.canReadLine())
        ASSERT_TRUE(process.waitForReadyRead(waitLimitMs)) << "no line from the server";
    const QString line = QString::fromUtf8(process.readLine()).trimmed();
    // The server was asked for port 0, and the pattern wants a number that starts with 1 to 9, so
    // it must announce the port it really got. The captured part is the URL the client connects
    // to.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^chat server listening on (ws://127\\.0\\.0\\.1:[1-9][0-9]*)$"))
                                              .match(line);
    ASSERT_TRUE(match.hasMatch()) << line.toStdString();

    {
        TestClient client(QUrl(match.captured(1)));
        ASSERT_TRUE(client.waitUntilOpen());
        client.socket().sendText(QStringLiteral("<login: kim "));
        client.socket().sendText(QStringLiteral("private words"));
        ASSERT_TRUE(client.waitForReceived(2));
        // The client gets its own line back unchanged, while the login is answered in another
        // form: "<login: kim " comes back as ">login:kim", without the spaces.
        EXPECT_EQ(client.received(), QStringList({ QStringLiteral(">login:kim"), QStringLiteral("private words") }));
        // Going away, as a game does when its window closes.
        client.socket().close(1001);
        ASSERT_TRUE(client.waitUntilClosed());
    }

    // The operator sees each event on a line of its own, and no texts (not asked for).
    QString log;
    // The log can arrive in several pieces, so each poll appends what has come. qWaitFor runs the
    // event loop in between, which QProcess needs to take in new output.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        log += QString::fromUtf8(process.readAllStandardOutput());
        return log.contains(QStringLiteral("disconnect #1"));
    },
        waitLimitMs))
        << log.toStdString();
    // The listening line was consumed by readLine above, so what is left is connect, login and
    // disconnect. An exact count of 3 also shows that "private words" did not get a line of its
    // own.
    const QStringList lines = log.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << log.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("connect #1 from 127.0.0.1:")));
    EXPECT_EQ(lines[1], QStringLiteral("login #1"));
    // The client's socket goes away with it, which closes with "going away".
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("disconnect #1 (closed by the client, code 1001) after ")))
        << lines[2].toStdString();
    // Two texts were sent but one line is counted: the login is not part of the total.
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(" s, 1 lines (0 connected)"))) << lines[2].toStdString();
}

// One start of the server that must fail: its arguments, the exit code and a piece of the error
// text. The placeholders are filled in by the test, because the ports are known only while it
// runs.
struct RefusalCase {
    const char* name;
    // "PORT" stands for a port that is already taken, "CLOSED" for one where nothing listens.
    QStringList arguments;
    // The table uses 1 for a server that could not get its port or reach Redis, and 2 for an
    // argument it does not accept.
    int expectedExitCode;
    QString expectedText;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const RefusalCase& row, std::ostream* out)
{
    *out << row.name;
}

// The program lookup, the skip and the cleanup come from MainTest; the second base only adds
// GetParam.
class MainRefusalTest : public MainTest,
                        public ::testing::WithParamInterface<RefusalCase> { };

TEST_P(MainRefusalTest, StopsWithAMessageAndNonZeroExit)
{
    // Holds a real port for the whole test, so the PORT row meets an address that is in use. It
    // must stay alive until the child has ended.
    ChatServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::LocalHost, 0));
    QStringList arguments = GetParam().arguments;
    arguments.replaceInStrings(QStringLiteral("PORT"), QString::number(occupant.port()));
    arguments.replaceInStrings(QStringLiteral("CLOSED"), QString::number(closedPort()));
    process.start(program, arguments, QIODevice::ReadWrite | QIODevice::Text);
    // The occupying server must keep running its event loop, so the wait polls instead of blocking.
    ASSERT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, waitLimitMs));
    // An exit code means something only after a normal exit, so a crash is ruled out first.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), GetParam().expectedExitCode);
    // The expected text gets the same numbers as the arguments, so the message must name the very
    // port that was asked for.
    QString expectedText = GetParam().expectedText;
    expectedText.replace(QStringLiteral("PORT"), QString::number(occupant.port()));
    expectedText.replace(QStringLiteral("CLOSED"), QString::number(closedPort()));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(errors.contains(expectedText)) << errors.toStdString();
}

// 70000 is above 65535, the highest TCP port, and the message must quote the value as given. The
// Redis text ends after the colon, so the reason that follows it may differ between systems.
const RefusalCase refusalCases[] = {
    { "PortInUse", { QStringLiteral("--port"), QStringLiteral("PORT") }, 1,
        QStringLiteral("cannot listen on 127.0.0.1 port PORT") },
    { "BadPort", { QStringLiteral("--port"), QStringLiteral("70000") }, 2, QStringLiteral("\"70000\"") },
#ifdef TUNNIX_WITH_REDIS
    { "RedisUnreachable", { "--port", "0", "--redis", "127.0.0.1:CLOSED" }, 1,
        QStringLiteral("chat server: cannot reach Redis at 127.0.0.1:CLOSED: ") },
#endif
};

// The row's name becomes the end of the test's name, so it must be unique in the table and made of
// letters, digits or underscores, which is what GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Table, MainRefusalTest, ::testing::ValuesIn(refusalCases),
    [](const auto& info) { return std::string(info.param.name); });

#ifdef Q_OS_UNIX

// The limits on open files the server starts under, and whether it should then warn that 1000
// clients do not fit.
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
    // The modifier runs in the child after the fork and before the program is loaded, so the
    // limits hold for the server and not for this test program. The row is captured by value, so
    // the lambda does not depend on the local variable.
    process.setChildProcessModifier([row] {
        const rlimit limit { row.soft, row.hard };
        setrlimit(RLIMIT_NOFILE, &limit);
    });
    process.start(program, { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--max-connections"), QStringLiteral("1000") },
        QIODevice::ReadWrite | QIODevice::Text);
    ASSERT_TRUE(process.waitForStarted(waitLimitMs));
    // A line on standard output shows the server has come as far as listening. Standard error is
    // read once right after it, so the checks below count on a warning being written before that
    // line.
    while (!process.canReadLine())
        ASSERT_TRUE(process.waitForReadyRead(waitLimitMs)) << "the server did not start listening";
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    // Asks the kernel which limits the running process has, so the raised value is measured and
    // not taken from the server's word.
    QFile limits(QStringLiteral("/proc/%1/limits").arg(process.processId()));
    ASSERT_TRUE(limits.open(QIODevice::ReadOnly));
    // A missing row gives an empty string here, and the size check below then stops the test
    // before fields[3] is read.
    const QString openFiles = QString::fromLatin1(limits.readAll()).split(u'\n').filter(QStringLiteral("Max open files")).value(0);
    // With runs of spaces reduced to one, the row splits into "Max", "open", "files", the soft
    // limit, the hard limit and the unit, so index 3 is the soft limit.
    const QStringList fields = openFiles.simplified().split(u' ');
    ASSERT_GE(fields.size(), 5) << openFiles.toStdString();
    if (row.expectWarning) {
        EXPECT_TRUE(errors.contains(QStringLiteral("warning: only 100 files may be open at once")))
            << errors.toStdString();
        // The warning has to name the option together with the value it was given, so the operator
        // can see which setting does not fit.
        EXPECT_TRUE(errors.contains(QStringLiteral("--max-connections 1000"))) << errors.toStdString();
    } else {
        EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
        // 1064 is 64 more than the 1000 connections asked for. The row starts with a soft limit of
        // 256, so this value is reached only if the server raised the limit itself.
        EXPECT_GE(fields[3].toLongLong(), 1064) << "soft limit: " << openFiles.toStdString();
    }
}

// A process may raise its soft limit as far as its hard limit. From 256 with 4096 above it there
// is room for 1000 clients; from 100 with 100 above it there is none, so only the warning is left.
const FileLimitCase fileLimitCases[] = {
    { "SoftLimitRaised", 256, 4096, false },
    { "HardLimitTooLow", 100, 100, true },
};

INSTANTIATE_TEST_SUITE_P(Table, MainFileLimitTest, ::testing::ValuesIn(fileLimitCases),
    [](const auto& info) { return std::string(info.param.name); });

#endif

// The cases of the public WebSocket conformance suite that apply to a chat relay, against the
// real server process: each line a client sends comes back to it, so the server's own relay
// plays the suite's echo. Binary messages are ignored by the chat, so those cases only check
// that the connection stays clean. Messages over the line limit and compression do not apply.
enum class Verdict { ok,
    // The order matters: ConformanceTable uses the value as an index into its counts, and its
    // heading lists the columns in the same order.
    nonStrict,
    failed };

// One write by the peer. The bytes need not be whole frames: a step may end in the middle of a
// header or of a character.
struct Step {
    QByteArray bytes;
    // How long the peer waits (reading) before the next step.
    int pauseMs = 0;
};

// One connection's script and what must come back. The helpers open, refused and closedByPeer fill
// it by position, so the fields can't be reordered without changing them too.
struct ConformanceCase {
    QString id;
    std::vector<Step> steps;
    QList<QByteArray> texts;
    QList<QByteArray> pongs;
    // The server's close code; 0 when the connection stays open until the peer closes with 1000.
    // 1005 stands for a close without a code.
    quint16 closeCode = 0;
    // The peer sends a close of its own among the steps (the server's is then its answer).
    bool peerCloses = false;
    // The server must refuse before the last step, which the bad bytes come before.
    bool failFast = false;
};

// The defaults mean a pass, so `return {}` in the functions below reports OK.
struct CaseResult {
    Verdict verdict = Verdict::ok;
    QString why;
};

// After close frames have gone both ways the server must close TCP at once. The bound leaves
// room for a machine busy with other work (a 4 MiB echo took 347 ms to close under load 7), and
// stays below the 1 s the server waits for a close that is not answered, so a server that
// waited for that instead is still told apart.
constexpr int promptCloseMs = 700;

// In the first byte 0x80 marks the last frame of a message, 0x40, 0x20 and 0x10 are the reserved
// bits, and the low four bits are the opcode. So 0x01 starts a text message, 0x00 continues it,
// 0x80 ends it, and 0x81 is a whole text in one frame.
QByteArray frame(int firstByte, QByteArrayView payload)
{
    return WebSocketPeer::frame(firstByte, payload);
}

QByteArray text(QByteArrayView payload)
{
    return frame(0x81, payload);
}

QByteArray ping(QByteArrayView payload)
{
    return frame(0x89, payload);
}

// The code goes in front of the reason and takes two bytes of the payload. A close without a code
// can't be made here; those cases call frame(0x88, {}) or frame(0x88, "") instead.
QByteArray close(quint16 code, QByteArrayView reason = {})
{
    return frame(0x88, WebSocketPeer::closePayload(code, reason));
}

// The bytes at once, frame by frame with a pause between, or cut into pieces of `chop` bytes.
std::vector<Step> together(const QList<QByteArray>& frames)
{
    // Everything goes out in a single write, so the server may find several frames in one read.
    return { Step { frames.join() } };
}

// The pause after each frame gives the server time to handle it before the next one arrives. The
// peer reads during the pause, so a close that comes early also ends the script early.
std::vector<Step> oneByOne(const QList<QByteArray>& frames, int pauseMs = 30)
{
    std::vector<Step> steps;
    for (const QByteArray& bytes : frames)
        steps.push_back({ bytes, pauseMs });
    return steps;
}

// Cuts without regard to frame borders, so with a chop of 1 even headers and masks arrive in
// pieces. The pieces have no pause between them. `chop` must be above zero, or the loop would not
// move on.
std::vector<Step> chopped(const QList<QByteArray>& frames, qsizetype chop = 1)
{
    const QByteArray bytes = frames.join();
    std::vector<Step> steps;
    for (qsizetype at = 0; at < bytes.size(); at += chop)
        steps.push_back({ bytes.mid(at, chop) });
    return steps;
}

QByteArray fromHex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// The first check that does not fit decides. Those that can give `failed` come before the purely
// non-strict ones, so a small lapse never hides a real fault.
CaseResult judge(const ConformanceCase& row, const QList<QByteArray>& texts, const QList<QByteArray>& pongs,
    std::optional<quint16> serverClose, int closeStep, bool tcpClosed, qint64 closeMs)
{
    // For a case that stays open runCase sends the close itself, with 1000, and the server is
    // expected to answer with the same code.
    const quint16 expectedClose = row.closeCode == 0 ? 1000 : row.closeCode;
    if (!serverClose)
        return { Verdict::failed, QStringLiteral("no close frame from the server") };
    if (*serverClose != expectedClose)
        return { Verdict::failed, QStringLiteral("closed with %1, expected %2").arg(*serverClose).arg(expectedClose) };
    if (!tcpClosed)
        return { Verdict::failed, QStringLiteral("TCP still open 3 s after the close") };
    if (pongs != row.pongs)
        return { Verdict::failed, QStringLiteral("%1 pongs, expected %2").arg(pongs.size()).arg(row.pongs.size()) };
    // Lines must match in number, order and bytes. If a, b was expected, then a alone, or nothing,
    // counts as lost lines, while b alone is a failure because it is not the beginning of the
    // list.
    if (texts != row.texts) {
        // Lines lost before a fault are a lapse; other lines are wrong.
        const bool lost = texts.size() < row.texts.size() && row.texts.mid(0, texts.size()) == texts;
        return { lost ? Verdict::nonStrict : Verdict::failed,
            QStringLiteral("%1 of %2 lines came back").arg(texts.size()).arg(row.texts.size()) };
    }
    // closeStep is the index of the step after which the close was read. With three steps, 0 and 1
    // are in time; 2, or 3 for a close read after the script, is too late.
    if (row.failFast && closeStep >= int(row.steps.size()) - 1)
        return { Verdict::nonStrict, QStringLiteral("refused only after the last step") };
    if (closeMs > promptCloseMs)
        return { Verdict::nonStrict, QStringLiteral("TCP closed %1 ms after the close").arg(closeMs) };
    return {};
}

// Plays one row on a new connection: send the steps while reading, close if the server is meant to
// stay open, answer the server's close if it is owed one, then time how fast TCP ends. judge does
// all the comparing.
CaseResult runCase(quint16 port, const ConformanceCase& row)
{
    WebSocketPeer peer;
    if (!peer.connectTo(port) || !peer.upgrade())
        return { Verdict::failed, QStringLiteral("no upgrade") };
    QList<QByteArray> texts;
    QList<QByteArray> pongs;
    std::optional<quint16> serverClose;
    // Becomes the index of the step being read when the close came, or the number of steps if it
    // came after the last one.
    int closeStep = -1;
    // Reads frames for waitMs, or until the server's close.
    const auto collect = [&](int waitMs, int step) {
        QElapsedTimer clock;
        clock.start();
        while (!serverClose) {
            // Each read gets only what is left of the time: with 300 ms given and 120 gone, 180.
            // The lower bound of 0 matters because the clock may have run past the limit. Even a
            // wait of 0 makes one attempt to read.
            const std::optional<WebSocketPeer::Frame> got = peer.readFrame(std::max<int>(0, waitMs - clock.elapsed()));
            if (!got)
                return;
            // Each text frame counts as one whole line. Frames with an opcode other than text,
            // pong or close are passed over.
            if (got->opcode == 0x1)
                texts.append(got->payload);
            else if (got->opcode == 0xA)
                pongs.append(got->payload);
            else if (got->opcode == 0x8) {
                // The code comes with its high byte first: 03 E8 gives 3 * 256 + 232 = 1000. A
                // payload shorter than two bytes holds no code and is noted as 1005.
                serverClose = got->payload.size() >= 2 ? quint16((quint8(got->payload[0]) << 8) | quint8(got->payload[1])) : 1005;
                closeStep = step;
            }
        }
    };
    // Once the server has closed, the remaining steps are not sent. The fail-fast cases rest on
    // this, as their last step should not be needed.
    for (size_t i = 0; i < row.steps.size() && !serverClose; ++i) {
        peer.send(row.steps[i].bytes);
        collect(row.steps[i].pauseMs, int(i));
    }
    // Waits in slices of 100 ms until the expected lines and pongs are there, or for about 3 s. A
    // server that loses one therefore ends as a verdict and not as a hang.
    if (row.closeCode == 0 && !serverClose) {
        QElapsedTimer waited;
        waited.start();
        while (!serverClose && (texts.size() < row.texts.size() || pongs.size() < row.pongs.size()) && waited.elapsed() < 3000)
            collect(100, int(row.steps.size()));
        // A little longer, to catch answers nobody asked for, since judge compares exact lists.
        // For rows that expect nothing back, such as binary messages, this is the only wait before
        // the close.
        collect(50, int(row.steps.size()));
        peer.send(close(1000));
    }
    // Returns at once if the close has been read already.
    collect(3000, int(row.steps.size()));
    // Started once the close has been read or given up on, so the time covers the peer's answer
    // and the end of TCP, but not the script before it.
    QElapsedTimer clock;
    clock.start();
    // The peer answers the server's close, as the suite's client does.
    if (serverClose && row.closeCode != 0 && !row.peerCloses)
        peer.send(*serverClose == 1005 ? frame(0x88, {}) : close(*serverClose));
    // The wait is longer than promptCloseMs, so a slow close is still measured and reported as
    // non-strict, and only one that stays away for 3 s becomes a failure.
    const bool tcpClosed = peer.waitForTcpClose(3000);
    return judge(row, texts, pongs, serverClose, closeStep, tcpClosed, clock.elapsed());
}

// closeCode stays 0: the server must keep the connection until the peer closes it.
ConformanceCase open(const QString& id, std::vector<Step> steps, QList<QByteArray> texts, QList<QByteArray> pongs = {})
{
    return { id, std::move(steps), std::move(texts), std::move(pongs) };
}

// The server must close with `code` of its own accord. `texts` and `pongs` list what it still owes
// for the frames before the fault.
ConformanceCase refused(const QString& id, std::vector<Step> steps, quint16 code, QList<QByteArray> texts = {},
    QList<QByteArray> pongs = {})
{
    return { id, std::move(steps), std::move(texts), std::move(pongs), code };
}

// The peer closes within the steps, so `code` is what the server must answer, and runCase does not
// send a second close.
ConformanceCase closedByPeer(const QString& id, std::vector<Step> steps, quint16 code, QList<QByteArray> texts = {})
{
    return { id, std::move(steps), std::move(texts), {}, code, true };
}

void addFramingCases(std::vector<ConformanceCase>& cases)
{
    int n = 0;
    // The lengths sit at the borders of the header forms: 125 is the last that fits in 7 bits, 126
    // to 65535 take the 16-bit form, and 65536 needs the 64-bit one. Length 0 must come back as an
    // empty line.
    for (const qsizetype length : { 0, 125, 126, 127, 128, 65535, 65536 }) {
        const QByteArray payload(length, '*');
        cases.push_back(open(QStringLiteral("1.1.%1").arg(++n), together({ text(payload) }), { payload }));
    }
    const QByteArray chunkedText(65536, '*');
    // The header of this frame is 14 bytes: 2, then 8 for the length and 4 for the mask. The 65550
    // bytes make 65 pieces of 997 and a last one of 745.
    cases.push_back(open(QStringLiteral("1.1.8"), chopped({ text(chunkedText) }, 997), { chunkedText }));
    cases.push_back(open(QStringLiteral("1.2.1"), together({ frame(0x82, "") }), {}));
    cases.push_back(open(QStringLiteral("1.2.6"), together({ frame(0x82, QByteArray(65535, '\xFE')) }), {}));

    // A ping's payload is plain bytes and not text: FF can't occur in UTF-8, yet the pong must
    // carry it back unchanged.
    const QByteArray binaryPing = fromHex("00fffefdfcfb00ff");
    cases.push_back(open(QStringLiteral("2.1"), together({ ping("") }), {}, { "" }));
    cases.push_back(open(QStringLiteral("2.2"), together({ ping("Hello, world!") }), {}, { "Hello, world!" }));
    cases.push_back(open(QStringLiteral("2.3"), together({ ping(binaryPing) }), {}, { binaryPing }));
    cases.push_back(open(QStringLiteral("2.4"), together({ ping(QByteArray(125, '\xFE')) }), {}, { QByteArray(125, '\xFE') }));
    // A control frame may carry at most 125 bytes, so 126 is a protocol error, while 125 in the
    // row before is answered.
    cases.push_back(refused(QStringLiteral("2.5"), together({ ping(QByteArray(126, '\xFE')) }), 1002));
    cases.push_back(open(QStringLiteral("2.6"), chopped({ ping(QByteArray(125, '\xFE')) }), {}, { QByteArray(125, '\xFE') }));
    // A pong nobody asked for is allowed. It gets no answer and must not end the connection.
    cases.push_back(open(QStringLiteral("2.7"), together({ frame(0x8A, "") }), {}));
    cases.push_back(open(QStringLiteral("2.8"), together({ frame(0x8A, "unsolicited pong payload") }), {}));
    cases.push_back(open(QStringLiteral("2.9"), together({ frame(0x8A, "unsolicited pong payload"), ping("ping payload") }), {},
        { "ping payload" }));
    QList<QByteArray> pings;
    QList<QByteArray> payloads;
    // The pongs are compared as a list, so all ten have to come back, in the order of their pings.
    for (int i = 0; i < 10; ++i) {
        payloads.append(QByteArray("payload-") + QByteArray::number(i));
        pings.append(ping(payloads.back()));
    }
    cases.push_back(open(QStringLiteral("2.10"), together(pings), {}, payloads));
    cases.push_back(open(QStringLiteral("2.11"), chopped(pings), {}, payloads));

    const QByteArray hello = "Hello, world!";
    // These frames set reserved bits, which are not allowed unless an extension was agreed on:
    // 0xC1 is a final text frame with 0x40 added.
    cases.push_back(refused(QStringLiteral("3.1"), together({ frame(0xC1, hello) }), 1002));
    // The line before the bad frame is still owed, and the ping after it must stay unanswered: the
    // row expects no pongs.
    cases.push_back(refused(QStringLiteral("3.2"), together({ text(hello), frame(0xA1, hello), ping(hello) }), 1002, { hello }));
    cases.push_back(refused(QStringLiteral("3.3"), oneByOne({ text(hello), frame(0x91, hello), ping(hello) }), 1002, { hello }));
    cases.push_back(refused(QStringLiteral("3.4"), chopped({ text(hello), frame(0xE1, hello), ping(hello) }), 1002, { hello }));
    cases.push_back(refused(QStringLiteral("3.5"), together({ frame(0xD2, binaryPing) }), 1002));
    cases.push_back(refused(QStringLiteral("3.6"), together({ frame(0xB9, hello) }), 1002));
    cases.push_back(refused(QStringLiteral("3.7"), together({ frame(0xF8, WebSocketPeer::closePayload(1000)) }), 1002));

    // Unknown data opcodes 3-7, then unknown control opcodes B-F, alone and after a line.
    for (const int base : { 0x3, 0xB }) {
        const QString group = base == 0x3 ? QStringLiteral("4.1.") : QStringLiteral("4.2.");
        // With base 0x3 the five rows send 0x83 to 0x87, and with base 0xB they send 0x8B to 0x8F,
        // each marked as a final frame.
        cases.push_back(refused(group + u'1', together({ frame(0x80 | base, "") }), 1002));
        cases.push_back(refused(group + u'2', together({ frame(0x80 | (base + 1), "reserved opcode payload") }), 1002));
        cases.push_back(refused(group + u'3', together({ text(hello), frame(0x80 | (base + 2), ""), ping("") }), 1002, { hello }));
        cases.push_back(refused(group + u'4', oneByOne({ text(hello), frame(0x80 | (base + 3), "reserved"), ping("") }), 1002, { hello }));
        cases.push_back(refused(group + u'5', chopped({ text(hello), frame(0x80 | (base + 4), "reserved"), ping("") }), 1002, { hello }));
    }
}

void addFragmentCases(std::vector<ConformanceCase>& cases)
{
    const QByteArray f1 = "fragment1";
    const QByteArray f2 = "fragment2";
    // 0x09 is a ping without the final bit. Control frames may not be split, so the first frame is
    // already the fault.
    cases.push_back(refused(QStringLiteral("5.1"), together({ frame(0x09, f1), frame(0x80, f2) }), 1002));
    cases.push_back(refused(QStringLiteral("5.2"), together({ frame(0x0A, f1), frame(0x80, f2) }), 1002));
    const QList<QByteArray> two { frame(0x01, f1), frame(0x80, f2) };
    cases.push_back(open(QStringLiteral("5.3"), together(two), { f1 + f2 }));
    cases.push_back(open(QStringLiteral("5.4"), oneByOne(two), { f1 + f2 }));
    cases.push_back(open(QStringLiteral("5.5"), chopped(two), { f1 + f2 }));
    // A control frame may stand between the parts of a message. The pong must come, and its
    // payload must not end up in the joined line.
    const QList<QByteArray> withPing { frame(0x01, f1), ping("ping payload"), frame(0x80, f2) };
    cases.push_back(open(QStringLiteral("5.6"), together(withPing), { f1 + f2 }, { "ping payload" }));
    cases.push_back(open(QStringLiteral("5.7"), oneByOne(withPing), { f1 + f2 }, { "ping payload" }));
    cases.push_back(open(QStringLiteral("5.8"), chopped(withPing), { f1 + f2 }, { "ping payload" }));
    int n = 8;
    // A continuation with no message to continue, as a final frame (5.9 to 5.11) and as a
    // non-final one (5.12 to 5.14). The text after it must not come back.
    for (const int first : { 0x80, 0x00 }) {
        const QList<QByteArray> orphan { frame(first, "non-continuation payload"), text("Hello, world!") };
        cases.push_back(refused(QStringLiteral("5.%1").arg(++n), together(orphan), 1002));
        cases.push_back(refused(QStringLiteral("5.%1").arg(++n), oneByOne(orphan), 1002));
        cases.push_back(refused(QStringLiteral("5.%1").arg(++n), chopped(orphan), 1002));
    }
    // The second frame ends the message, so "fragment1fragment2" is still delivered; the third
    // then continues nothing and is the fault.
    const QList<QByteArray> fourFragments { frame(0x01, f1), frame(0x80, f2), frame(0x00, "fragment3"), frame(0x80, "fragment4") };
    cases.push_back(refused(QStringLiteral("5.15"), together(fourFragments), 1002, { f1 + f2 }));
    for (const int first : { 0x00, 0x80 }) {
        const QList<QByteArray> loop { frame(first, f1), frame(0x01, f2), frame(0x80, "fragment3") };
        cases.push_back(refused(QStringLiteral("5.%1").arg(first == 0 ? 16 : 17), together(loop + loop), 1002));
    }
    // The second frame starts a new text while the first message is still unfinished.
    cases.push_back(refused(QStringLiteral("5.18"), together({ frame(0x01, f1), frame(0x81, f2) }), 1002));
    for (const int pause : { 0, 30 }) {
        // The first step waits 300 ms with the message still open, so the first pong has time to
        // arrive before the message is complete. 5.19 and 5.20 differ only in the pause before the
        // last fragment.
        const std::vector<Step> steps { { frame(0x01, f1) + frame(0x00, f2) + ping("pongme 1!"), 300 },
            { frame(0x00, "fragment3") + frame(0x00, "fragment4") + ping("pongme 2!"), pause }, { frame(0x80, "fragment5") } };
        cases.push_back(open(QStringLiteral("5.%1").arg(pause == 0 ? 19 : 20), steps, { "fragment1fragment2fragment3fragment4fragment5" },
            { "pongme 1!", "pongme 2!" }));
    }
}

void addUtf8Cases(std::vector<ConformanceCase>& cases)
{
    // An empty text is still a line: the expected list holds one empty entry, which is not the
    // same as an empty list.
    cases.push_back(open(QStringLiteral("6.1.1"), together({ text("") }), { "" }));
    cases.push_back(open(QStringLiteral("6.1.2"), together({ frame(0x01, ""), frame(0x00, ""), frame(0x80, "") }), { "" }));
    cases.push_back(open(QStringLiteral("6.1.3"), together({ frame(0x01, ""), frame(0x00, "middle frame payload"), frame(0x80, "") }),
        { "middle frame payload" }));
    const QByteArray utf8 = QStringLiteral("Hello-µ@ßöäüàá-UTF-8!!").toUtf8();
    cases.push_back(open(QStringLiteral("6.2.1"), together({ text(utf8) }), { utf8 }));
    // The cut falls inside a character: "Hello-" is 6 bytes, the micro sign 2 and "@" 1, so byte
    // 10 is the first half of the sharp s. The parts are valid only when joined.
    cases.push_back(open(QStringLiteral("6.2.2"), together({ frame(0x01, utf8.first(10)), frame(0x80, utf8.sliced(10)) }), { utf8 }));
    QList<QByteArray> perByte;
    // One frame per byte: the first carries the text opcode, the rest are continuations, and only
    // the last has the final bit.
    for (qsizetype i = 0; i < utf8.size(); ++i)
        perByte.append(frame((i == 0 ? 0x01 : 0x00) | (i + 1 == utf8.size() ? 0x80 : 0), utf8.sliced(i, 1)));
    cases.push_back(open(QStringLiteral("6.2.3"), together(perByte), { utf8 }));

    const QByteArray good = fromHex("cebae1bdb9cf83cebcceb5");
    // Valid bytes stand on both sides of the bad ones, so checking only the start or the end of
    // the message would not find them.
    const QByteArray invalid = good + fromHex("eda080") + "edited";
    cases.push_back(refused(QStringLiteral("6.3.1"), together({ text(invalid) }), 1007));
    QList<QByteArray> invalidPerByte;
    for (qsizetype i = 0; i < invalid.size(); ++i)
        invalidPerByte.append(frame((i == 0 ? 0x01 : 0x00) | (i + 1 == invalid.size() ? 0x80 : 0), invalid.sliced(i, 1)));
    cases.push_back(refused(QStringLiteral("6.3.2"), together(invalidPerByte), 1007));

    // Fail fast: the server refuses at the bad bytes, before the rest of the message is sent.
    auto fast = [](const QString& id, std::vector<Step> steps) {
        ConformanceCase row = refused(id, std::move(steps), 1007);
        row.failFast = true;
        return row;
    };
    cases.push_back(fast(QStringLiteral("6.4.1"), { { frame(0x01, good), 300 }, { frame(0x00, fromHex("f4908080")), 300 }, { frame(0x80, "edited") } }));
    // Here the bad sequence itself is split. F4 alone could still become a valid character, and
    // only the 90 in the next frame rules that out, so the server has to carry its checking state
    // from frame to frame.
    cases.push_back(fast(QStringLiteral("6.4.2"),
        { { frame(0x01, good + fromHex("f4")), 300 }, { frame(0x00, fromHex("90")), 300 }, { frame(0x80, fromHex("8080") + "edited") } }));
    // One unfragmented frame: 6 bytes of header and mask, 11 good bytes, 4 bad ones and "edited".
    // Byte 17 is thus where the bad part starts and 21 where it ends; the cuts at 18 and 19 give
    // the F4 and the 90 a step apart. The server must check a payload while its frame is still
    // arriving.
    const QByteArray whole = text(good + fromHex("f4908080") + "edited");
    cases.push_back(fast(QStringLiteral("6.4.3"), { { whole.first(17), 300 }, { whole.sliced(17, 4), 300 }, { whole.sliced(21) } }));
    cases.push_back(fast(QStringLiteral("6.4.4"), { { whole.first(18), 300 }, { whole.sliced(18, 1), 300 }, { whole.sliced(19) } }));

    // Sequences at the edges of what UTF-8 allows, valid and not (groups 6.5 to 6.23).
    const char* validEdges[] = { "7f", "c280", "dfbf", "e0a080", "ed9fbf", "ee8080", "efbfbf", "f0908080", "f48fbfbf" };
    for (const char* hex : validEdges)
        cases.push_back(open(QStringLiteral("6.x valid %1").arg(QLatin1String(hex)), together({ text(fromHex(hex)) }), { fromHex(hex) }));
    // The last three are the beginnings of sequences that the message cuts short: C2 80 is in the
    // valid list, C2 alone is refused.
    const char* invalidEdges[] = { "80", "bf", "c0af", "c1bf", "e080af", "eda080", "edbfbf", "f08080af", "f4908080", "f5808080",
        "fe", "ff", "c2", "e180", "f09080" };
    for (const char* hex : invalidEdges)
        cases.push_back(refused(QStringLiteral("6.x invalid %1").arg(QLatin1String(hex)), together({ text(fromHex(hex)) }), 1007));
}

void addCloseCases(std::vector<ConformanceCase>& cases)
{
    const QByteArray hello = "Hello World!";
    // The line sent before the close must come back before the server's own close.
    cases.push_back(closedByPeer(QStringLiteral("7.1.1"), together({ text(hello), close(1000) }), 1000, { hello }));
    // In this row and the two after it, what follows the first close must bring neither a line nor
    // a pong.
    cases.push_back(closedByPeer(QStringLiteral("7.1.2"), together({ close(1000), close(1000) }), 1000));
    cases.push_back(closedByPeer(QStringLiteral("7.1.3"), together({ close(1000), ping(hello) }), 1000));
    cases.push_back(closedByPeer(QStringLiteral("7.1.4"), together({ close(1000), text(hello) }), 1000));
    // A close may come in the middle of a message. The unfinished text is dropped and the close is
    // answered as usual.
    cases.push_back(closedByPeer(QStringLiteral("7.1.5"), together({ frame(0x01, "fragment1"), close(1000), frame(0x80, "fragment2") }), 1000));
    // An empty close must be answered with an empty one, which runCase records as 1005. A payload
    // of one byte, in the next row, is too short for a code and is an error.
    cases.push_back(closedByPeer(QStringLiteral("7.3.1"), together({ frame(0x88, "") }), 1005));
    cases.push_back(refused(QStringLiteral("7.3.2"), together({ frame(0x88, "\x03") }), 1002));
    cases.push_back(closedByPeer(QStringLiteral("7.3.3"), together({ close(1000) }), 1000));
    cases.push_back(closedByPeer(QStringLiteral("7.3.4"), together({ close(1000, hello) }), 1000));
    // The 2 bytes of the code and 123 of reason make 125, the most a control frame may carry. One
    // byte more is refused in the next row.
    cases.push_back(closedByPeer(QStringLiteral("7.3.5"), together({ close(1000, QByteArray(123, '*')) }), 1000));
    cases.push_back(refused(QStringLiteral("7.3.6"), together({ close(1000, QByteArray(124, '*')) }), 1002));
    // The reason in a close must be valid UTF-8 too, and the server answers 1007 instead of
    // repeating the 1000.
    cases.push_back(refused(QStringLiteral("7.5.1"), together({ close(1000, fromHex("cebae1bdb9cf83cebcceb5eda080656469746564")) }), 1007));
    // Codes a peer may send come back unchanged; those in the loop after this one must be met with
    // 1002.
    for (const quint16 code : { 1000, 1001, 1002, 1003, 1007, 1008, 1009, 1010, 1011, 3000, 3999, 4000, 4999 })
        cases.push_back(closedByPeer(QStringLiteral("7.7 code %1").arg(code), together({ close(code) }), code));
    for (const quint16 code : { 0, 999, 1004, 1005, 1006, 1016, 1100, 2000, 2999, 5000, 65535 })
        cases.push_back(refused(QStringLiteral("7.9 code %1").arg(code), together({ close(code) }), 1002));
}

void addLimitCases(std::vector<ConformanceCase>& cases)
{
    const QByteArray big(65536, '*');
    cases.push_back(open(QStringLiteral("9.1.1"), together({ text(big) }), { big }));
    cases.push_back(open(QStringLiteral("9.2.1"), together({ frame(0x82, big) }), {}));
    // Past the chat's line limit (1 MiB by default) the server says so, and keeps reading for the close.
    cases.push_back(refused(QStringLiteral("9.1.4"), together({ text(QByteArray(4 << 20, '*')) }), 1009));
    QList<QByteArray> fragments;
    // 65536 bytes in parts of 1300 give 51 frames, the last with 536 bytes. The final bit is set
    // when the next start would reach the end: 65000 + 1300 is past it.
    for (qsizetype at = 0; at < big.size(); at += 1300)
        fragments.append(frame((at == 0 ? 0x01 : 0x00) | (at + 1300 >= big.size() ? 0x80 : 0), big.mid(at, 1300)));
    cases.push_back(open(QStringLiteral("10.1.1"), together(fragments), { big }));
}

std::vector<ConformanceCase> conformanceCases()
{
    std::vector<ConformanceCase> cases;
    addFramingCases(cases);
    addFragmentCases(cases);
    addUtf8Cases(cases);
    addCloseCases(cases);
    addLimitCases(cases);
    return cases;
}

// One opening request, perhaps sent in pieces, and what the head of the answer must look like.
struct HandshakeCase {
    QString id;
    std::vector<Step> steps;
    // The status the answer starts with, and a header it must (or must not) carry.
    QByteArray status;
    // When one of these two is empty, runHandshake leaves out its check.
    QByteArray mustHave;
    QByteArray mustNotHave;
};

// The caller's headers must each end with a line break. The key and the blank line that ends the
// request are added here, so rows can only vary what stands before them.
QByteArray upgradeRequest(const QByteArray& headers)
{
    return "GET / HTTP/1.1\r\n" + headers + "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";
}

std::vector<HandshakeCase> handshakeCases()
{
    const QByteArray usual = "Host: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n";
    QByteArray noise(2048, '\0');
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (char& byte : noise)
        byte = char(random.bounded(256));
    noise[0] = '\x16';
    const QByteArray slow = upgradeRequest(usual);
    std::vector<Step> slowSteps;
    // The request is 148 bytes long, so it goes out in 8 pieces with 40 ms after each, about a
    // third of a second in all.
    for (qsizetype at = 0; at < slow.size(); at += 20)
        slowSteps.push_back({ slow.mid(at, 20), 40 });
    // Version 8 must be answered with the version the server does speak, and 9000 bytes of padding
    // alone are more than the 8192 allowed. In the last row the offer may be ignored, but the
    // answer must not mention the extension.
    return {
        { QStringLiteral("1 two Upgrade values"),
            { { upgradeRequest("Host: 127.0.0.1\r\nUpgrade: websocket, h2c\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n") } },
            "HTTP/1.1 400 ", {}, {} },
        { QStringLiteral("2 no Host"), { { upgradeRequest("Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n") } },
            "HTTP/1.1 400 ", {}, {} },
        { QStringLiteral("3 2 KiB of random bytes"), { { noise } }, "HTTP/1.1 400 ", {}, {} },
        { QStringLiteral("4 version 8"), { { upgradeRequest("Host: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 8\r\n") } },
            "HTTP/1.1 426 ", "Sec-WebSocket-Version: 13\r\n", {} },
        { QStringLiteral("5 headers over 8 KiB"), { { upgradeRequest(usual + "X-Padding: " + QByteArray(9000, 'p') + "\r\n") } },
            "HTTP/1.1 431 ", {}, {} },
        { QStringLiteral("6 slow but valid"), slowSteps, "HTTP/1.1 101 ", {}, {} },
        { QStringLiteral("7 permessage-deflate offered"),
            { { upgradeRequest(usual + "Sec-WebSocket-Extensions: permessage-deflate; client_max_window_bits\r\n") } }, "HTTP/1.1 101 ", {},
            "Sec-WebSocket-Extensions" },
    };
}

CaseResult runHandshake(quint16 port, const HandshakeCase& row)
{
    WebSocketPeer peer;
    if (!peer.connectTo(port))
        return { Verdict::failed, QStringLiteral("no connection") };
    for (const Step& step : row.steps) {
        peer.send(step.bytes);
        QThread::msleep(step.pauseMs);
    }
    // The steps have already sent the request, so an empty one is passed here and the call serves
    // to get the head of the answer.
    const QByteArray head = peer.request({}, 3000);
    QElapsedTimer clock;
    clock.start();
    // Taken from the row and not from the answer, so a refusal where 101 was due is a failure and
    // not just a lapse.
    const bool accepting = row.status.startsWith("HTTP/1.1 101");
    const bool rightAnswer = head.startsWith(row.status) && (row.mustHave.isEmpty() || head.contains(row.mustHave))
        && (row.mustNotHave.isEmpty() || !head.contains(row.mustNotHave));
    if (accepting) {
        if (!rightAnswer)
            return { Verdict::failed, QStringLiteral("answered %1").arg(QString::fromLatin1(head.left(40))) };
        // A deflate offer declined leaves plain frames, which must work.
        peer.send(text("after the upgrade"));
        // The server relays a line to its sender too, so an echo shows that the connection works
        // past the handshake.
        const std::optional<WebSocketPeer::Frame> echo = peer.readFrame(3000);
        if (!echo || echo->payload != "after the upgrade")
            return { Verdict::failed, QStringLiteral("no line after the upgrade") };
        return {};
    }
    // Another answer than the expected refusal is only non-strict.
    if (!rightAnswer)
        return { Verdict::nonStrict, QStringLiteral("answered \"%1\"").arg(QString::fromLatin1(head.left(40)).trimmed()) };
    // After a refusal the server must also end the connection, and as promptly as after a close
    // frame.
    if (!peer.waitForTcpClose(3000) || clock.elapsed() > promptCloseMs)
        return { Verdict::nonStrict, QStringLiteral("TCP closed %1 ms after the answer").arg(clock.elapsed()) };
    return {};
}

// Counts per group ("3.2" is in group 3) and the cases that were not OK.
struct ConformanceTable {
    // The key is a number, so group 10 is printed after group 9. Each array holds OK, non-strict
    // and failed, in the order of Verdict.
    std::map<int, std::array<int, 3>> counts;
    QStringList lapses;

    void add(const QString& id, const CaseResult& result)
    {
        // The text up to the first dot, then up to the first space: "7.7 code 1000" gives 7, and
        // "3 2 KiB of random bytes", without a dot, gives 3. A new group starts with its three
        // counts at zero.
        ++counts[id.section(u'.', 0, 0).section(u' ', 0, 0).toInt()][int(result.verdict)];
        if (result.verdict != Verdict::ok)
            lapses.append(QStringLiteral("%1 %2: %3").arg(id, result.verdict == Verdict::failed ? QStringLiteral("FAILED") : QStringLiteral("NON-STRICT"), result.why));
    }

    std::string print(const char* title) const
    {
        QString out = QStringLiteral("%1\ngroup  OK  NON-STRICT  FAILED\n").arg(QLatin1String(title));
        // The field widths 5, 3, 11 and 7 put the numbers under the words of the heading.
        for (const auto& [group, count] : counts)
            out += QStringLiteral("%1 %2 %3 %4\n").arg(group, 5).arg(count[0], 3).arg(count[1], 11).arg(count[2], 7);
        return (out + lapses.join(u'\n')).toStdString();
    }
};

class MainConformanceTest : public MainTest {
protected:
    void SetUp() override
    {
        // The skip in the base only returns from the base's own SetUp, so without the check below
        // this one would go on and start an empty program name.
        MainTest::SetUp();
        if (IsSkipped())
            return;
        process.start(program, { QStringLiteral("--port"), QStringLiteral("0") });
        ASSERT_TRUE(process.waitForStarted(waitLimitMs));
        while (!process.canReadLine())
            ASSERT_TRUE(process.waitForReadyRead(waitLimitMs)) << "no line from the server";
        // The port is what follows the last colon of the announced URL; trimming removes the line
        // end first. Text that is not a number gives 0, which the next line rejects.
        port = quint16(QString::fromUtf8(process.readLine()).trimmed().section(u':', -1).toUInt());
        ASSERT_NE(port, 0);
    }

    quint16 port = 0;
};

TEST_F(MainConformanceTest, FramesFragmentsTextAndClosesAsTheSuiteExpects)
{
    ConformanceTable table;
    // All rows run against the same server process, one connection after another, so a row that
    // upset the server would also show in those after it.
    for (const ConformanceCase& row : conformanceCases())
        table.add(row.id, runCase(port, row));
    // The server's log is drained, so it never waits on a full pipe.
    process.readAllStandardOutput();
    EXPECT_TRUE(table.lapses.isEmpty()) << table.print("frames");
    std::cout << table.print("frames") << '\n';
    // After all the malformed input the server must still be up.
    EXPECT_EQ(process.state(), QProcess::Running);
}

TEST_F(MainConformanceTest, AnswersEveryOpeningHandshakeAsTheSuiteExpects)
{
    ConformanceTable table;
    for (const HandshakeCase& row : handshakeCases())
        table.add(row.id, runHandshake(port, row));
    EXPECT_TRUE(table.lapses.isEmpty()) << table.print("handshakes");
    std::cout << table.print("handshakes") << '\n';
}

#ifdef Q_OS_UNIX

// What `systemctl stop` and Ctrl-C send: every client is told the server is going away, a
// newcomer is refused, and the process ends by itself with status 0.
TEST_F(MainConformanceTest, StopsOnSigtermClosingEveryClientWithGoingAway)
{
    WebSocketPeer answering;
    WebSocketPeer silent;
    ASSERT_TRUE(answering.connectTo(port) && answering.upgrade());
    ASSERT_TRUE(silent.connectTo(port) && silent.upgrade());
    // The line goes to both peers. Reading it on each shows that the two connections are fully
    // open before the signal is sent.
    answering.send(text("last words"));
    ASSERT_TRUE(answering.readFrame(waitLimitMs).has_value());
    ASSERT_TRUE(silent.readFrame(waitLimitMs).has_value());
    process.terminate();

    for (WebSocketPeer* peer : { &answering, &silent }) {
        const std::optional<WebSocketPeer::Frame> close = peer->readFrame(waitLimitMs);
        ASSERT_TRUE(close.has_value());
        EXPECT_EQ(close->opcode, 0x8);
        // 03 E9 is 3 * 256 + 233 = 1001, going away.
        EXPECT_EQ(close->payload.left(2), QByteArray("\x03\xE9", 2)) << "not 1001";
    }
    WebSocketPeer late;
    // Either step may fail: the system may still complete the TCP connection, but then the upgrade
    // must not succeed.
    EXPECT_FALSE(late.connectTo(port) && late.upgrade()) << "a newcomer was taken while stopping";
    // One client answers the close; the other never does, and is waited for a few seconds at most.
    answering.send(close(1001));
    // 900 ms leaves some room for a busy machine and is still below the 1 s the server waits for a
    // close that gets no answer.
    EXPECT_TRUE(answering.waitForTcpClose(promptCloseMs + 200));
    ASSERT_TRUE(process.waitForFinished(waitLimitMs));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    const QString log = QString::fromUtf8(process.readAllStandardOutput());
    // The line breaks on both sides make this a whole line of the log. The count is 2, so the
    // latecomer is not among the clients.
    EXPECT_TRUE(log.contains(QStringLiteral("\nstopping: closing 2 clients (going away)\n"))) << log.toStdString();
}

TEST_F(MainConformanceTest, ASecondSigtermEndsTheStopAtOnce)
{
    WebSocketPeer silent;
    ASSERT_TRUE(silent.connectTo(port) && silent.upgrade());
    process.terminate();
    // The close frame proves that the first signal has been handled. Without this wait the second
    // could arrive while the first is still pending and the two would count as one.
    ASSERT_TRUE(silent.readFrame(waitLimitMs).has_value());
    QElapsedTimer clock;
    clock.start();
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(waitLimitMs));
    EXPECT_LT(clock.elapsed(), 1000);
    // QProcess reports CrashExit for a process that a signal ended, so here it is the expected
    // result.
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit) << "ended by the signal itself";
}

#endif

} // namespace
