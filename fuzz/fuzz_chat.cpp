// libFuzzer target for everything a chat peer can make the game handle: the line parser, the
// receive path of the main screen (console, parser, chat list) and the text form of binary
// messages. Every input goes through all three. Besides the sanitizers, it checks what the
// headers promise, so that a wrong answer counts as a crash and not only a memory error.

#include "ChatPageState.h"
#include "Parser.h"
#include "platform/chat_socket.h"
#include "platform/console.h"
#include "platform/startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

[[noreturn]] void broken(const char* what, const QString& detail)
{
    // The detail can be anything a peer sent; print it escaped so the report stays readable.
    std::fprintf(stderr, "fuzz_chat: %s\n  detail: %s\n", what,
        Console::escapeControlCharacters(detail).toUtf8().constData());
    std::abort();
}

bool isControlCharacter(QChar character)
{
    const char16_t unit = character.unicode();
    return unit <= 0x1F || (unit >= 0x7F && unit <= 0x9F);
}

// Everything written to the console during one input, after escaping.
std::vector<QString> consoleLines;

void consoleSink(const QString& line)
{
    // The console is the user's terminal: a control character from a peer must never reach it.
    for (const QChar character : line) {
        if (isControlCharacter(character))
            broken("a control character reached the console", line);
    }
    // A few lines per input at most; more would mean a loop that writes without end.
    if (consoleLines.size() > 64)
        broken("too many console lines for one input", line);
    consoleLines.push_back(line);
}

// The protocol as Parser.h describes it: "<" lines are commands named up to the first ':',
// everything else is plain text or a server line, both answered with 0.
int expectedCode(const QString& line)
{
    if (!line.startsWith(u'<'))
        return int(ParseCode::plainOrServer);
    const QString body = line.mid(1);
    const qsizetype colon = body.indexOf(u':');
    const QString command = colon < 0 ? body : body.left(colon);
    if (command == QLatin1String("login"))
        return int(ParseCode::loginSent);
    if (command == QLatin1String("msg"))
        return int(ParseCode::message);
    if (command == QLatin1String("quit"))
        return int(ParseCode::quit);
    return int(ParseCode::unknown);
}

// The nickname a server line confirms, if it is a login line: ">login:NAME" or a bare ">login".
std::optional<QString> expectedLogin(const QString& line)
{
    if (line == QLatin1String(">login"))
        return QString();
    if (line.startsWith(QLatin1String(">login:")))
        return line.mid(7).trimmed();
    return std::nullopt;
}

// A port on this machine where nothing listens, so the page's chat socket fails at once and
// never talks to a real server (a developer's chat server may be running on 1974).
quint16 closedLocalPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 1;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

class Harness {
public:
    Harness()
        : m_url(QStringLiteral("ws://127.0.0.1:%1").arg(closedLocalPort()))
        , m_parser(nullptr, [this](const QString& name) { m_loginSeen = name; })
    {
        recreatePage();
    }

    void run(const uint8_t* data, size_t size)
    {
        consoleLines.clear();
        const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
        const QString text = QString::fromUtf8(bytes);
        // Raw UTF-16 reaches code units UTF-8 cannot produce, such as lone surrogates. The input
        // is copied first because libFuzzer's buffer need not be aligned for 16-bit reads.
        std::vector<char16_t> codeUnits(size / 2);
        if (!codeUnits.empty())
            std::memcpy(codeUnits.data(), data, codeUnits.size() * sizeof(char16_t));
        const QString units(reinterpret_cast<const QChar*>(codeUnits.data()), qsizetype(codeUnits.size()));

        checkEscaping(text);
        checkEscaping(units);
        checkParser(text);
        checkParser(units);
        checkReceive(text);
        const QString binary = checkBinaryForm(bytes);
        checkReceive(binary);

        // The page keeps every line and never forgets one, so a fresh page now and then keeps
        // memory bounded over millions of inputs.
        m_heldChars += text.size() + binary.size();
        // No frame is ever drawn, so the page's after-frame work (scrolling the list to its end)
        // is run here as a frame would; every few inputs, because laying the list out is Qt's
        // work, slow, and not what is being fuzzed.
        if (++m_inputs % 32 == 0)
            m_page->afterFrame().runFrameDone();
        if (m_page->chatLines.size() >= 2000 || m_heldChars >= 8 * 1024 * 1024)
            recreatePage();
    }

private:
    void recreatePage()
    {
        m_page.reset();
        m_page = std::make_unique<ChatPageState>(m_url);
        m_heldChars = 0;
        // Let the refused connection be noticed, so login lines are not held back for later.
        QElapsedTimer timer;
        timer.start();
        while (m_page->chatSocket->state() != ChatSocket::State::ended && timer.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    static void checkEscaping(const QString& text)
    {
        const QString escaped = Console::escapeControlCharacters(text);
        bool hasControl = false;
        for (const QChar character : text)
            hasControl = hasControl || isControlCharacter(character);
        if (!hasControl && escaped != text)
            broken("escaping changed a line without control characters", text);
        if (escaped.size() < text.size())
            broken("escaping made a line shorter", text);
    }

    void checkParser(const QString& line)
    {
        m_loginSeen.reset();
        const int code = m_parser.parse(line);
        if (code < 0 || code > 4)
            broken("parse() returned a code outside 0..4", line);
        if (code != expectedCode(line))
            broken("parse() classified a line differently from the protocol", line);
        if (m_loginSeen != expectedLogin(line))
            broken("the login handler was called wrongly", line);
    }

    void checkReceive(const QString& line)
    {
        const qsizetype linesBefore = m_page->chatLines.size();
        const QString nicknameBefore = m_page->nickname;
        consoleLines.clear();
        m_page->receiveMessage(line);
        if (m_page->chatLines.size() != linesBefore + 1 || m_page->chatLines.last() != line)
            broken("a received line was not listed exactly once and unchanged", line);
        if (consoleLines.empty() || consoleLines.front() != QStringLiteral("listen - ") + Console::escapeControlCharacters(line))
            broken("a received line was not logged first as 'listen - ' and the escaped line", line);
        const std::optional<QString> login = expectedLogin(line);
        if (m_page->nickname != login.value_or(nicknameBefore))
            broken("the nickname after a received line is wrong", line);
    }

    static QString checkBinaryForm(const QByteArray& bytes)
    {
        const QString form = binaryTextForm(bytes);
        if (!form.startsWith(u'[') || !form.endsWith(u']'))
            broken("the binary text form is not in brackets", form);
        const QString inner = form.mid(1, form.size() - 2);
        const QStringList values = inner.isEmpty() ? QStringList() : inner.split(QStringLiteral(", "));
        if (values.size() != bytes.size())
            broken("the binary text form has the wrong number of values", form);
        for (qsizetype i = 0; i < values.size(); ++i) {
            bool ok = false;
            const uint value = values[i].toUInt(&ok);
            if (!ok || value != uint(static_cast<unsigned char>(bytes[i])) || values[i] != QString::number(value))
                broken("the binary text form does not list the bytes in decimal", form);
        }
        return form;
    }

    const QUrl m_url;
    Parser m_parser;
    std::optional<QString> m_loginSeen;
    std::unique_ptr<ChatPageState> m_page;
    qsizetype m_heldChars = 0;
    quint64 m_inputs = 0;
};

Harness* harness = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The page is a widget, so a QApplication is needed, but nothing is ever shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: at exit Qt's own thread storage is gone before static objects would be,
    // and tearing the application down then crashes. The pointer keeps it reachable for LSan.
    static QApplication* application = new QApplication(*argc, *argv);
    (void)application;
    if (!Startup::prepareForTests()) {
        std::fprintf(stderr, "fuzz_chat: the assets beside the program are missing or unreadable\n");
        std::exit(2);
    }
    static const Console::ScopedSink sink(consoleSink);
    harness = new Harness;
    // Qt sets up fonts and other caches the first time a line is listed. Doing that here keeps
    // those one-time allocations out of the leak check of the first inputs.
    for (const char* line : { "plain", ">login:warm", "<login:up", "<msg:x", "\x1b[0m" })
        harness->run(reinterpret_cast<const uint8_t*>(line), std::strlen(line));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    harness->run(data, size);
    return 0;
}
