#include "game_under_x.h"

#include "monotonic.h"
#include "x_server.h"

#include <QCoreApplication>
#include <QFile>
#include <unistd.h>

namespace {

constexpr int mapTimeoutMs = 30'000;
// Nobody listens on this loopback address, so the chat connection fails at once, without
// leaving the machine and without meeting a developer's own chat server on 127.0.0.1.
const QString closedChatHost = QStringLiteral("127.0.0.99");

}

double processCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return -1.0;
    const QByteArray line = stat.readAll();
    // The command name may hold spaces; the fields after it are fixed: utime and stime are the
    // 12th and 13th after the closing parenthesis.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1.0;
    const double ticks = fields[11].toDouble() + fields[12].toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

GameUnderX::GameUnderX(XServer& x, QString chatHost)
    : m_x(x)
    , m_chatHost(chatHost.isEmpty() ? closedChatHost : std::move(chatHost))
{
    QFile::setPermissions(m_runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

GameUnderX::~GameUnderX()
{
    if (m_keys && m_keys->state() != QProcess::NotRunning) {
        m_keys->kill();
        m_keys->waitForFinished(3000);
    }
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

QProcessEnvironment GameUnderX::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), m_x.display());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    environment.insert(QStringLiteral("TUNNIX_CHAT_HOST"), m_chatHost);
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("0"));
    return environment;
}

std::optional<std::int64_t> GameUnderX::start(QString* error)
{
    // TUNNIX_BENCH_GAME names another build of the game, to measure two builds under the same
    // conditions, one after the other.
    const QString program = qEnvironmentVariableIsEmpty("TUNNIX_BENCH_GAME")
        ? QCoreApplication::applicationDirPath() + QStringLiteral("/tunnix")
        : qEnvironmentVariable("TUNNIX_BENCH_GAME");
    if (!QFile::exists(program)) {
        *error = QStringLiteral("%1 is missing: build the target tunnix").arg(program);
        return std::nullopt;
    }
    m_process.setStandardErrorFile(m_runtime.filePath(QStringLiteral("game-stderr.log")));
    m_x.drainEvents();
    const std::int64_t launched = monotonicNanoseconds();
    m_process.start(program, {});
    const auto mapped = m_x.waitForMappedWindow(QByteArrayLiteral("TunnixGame"), mapTimeoutMs);
    if (!mapped) {
        QFile log(m_runtime.filePath(QStringLiteral("game-stderr.log")));
        log.open(QIODevice::ReadOnly);
        *error = QStringLiteral("no window titled TunnixGame was mapped within %1 s: %2")
                     .arg(mapTimeoutMs / 1000)
                     .arg(QString::fromUtf8(log.readAll()).left(400));
        return std::nullopt;
    }
    m_window = mapped->window;
    return mapped->seenAt - launched;
}

std::optional<double> GameUnderX::launch(QString* error)
{
    m_process.setProcessEnvironment(environment());
    m_process.setStandardOutputFile(m_runtime.filePath(QStringLiteral("game.log")));
    const auto mapped = start(error);
    if (!mapped)
        return std::nullopt;
    return double(*mapped) / 1e6;
}

std::optional<GameUnderX::FirstFrame> GameUnderX::launchToFirstFrame(QString* error)
{
    QProcessEnvironment environment = this->environment();
    environment.insert(QStringLiteral("TUNNIX_EXIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    m_process.setProcessEnvironment(environment);
    m_process.setStandardOutputFile({});
    const std::int64_t launched = monotonicNanoseconds();
    const auto mapped = start(error);
    if (!mapped)
        return std::nullopt;
    // The line may have come while the window's mapping was awaited; then it is read at once
    // and the figure is late by that wait's last step.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(mapTimeoutMs)) {
            *error = QStringLiteral("the game said nothing of a first frame within %1 s").arg(mapTimeoutMs / 1000);
            return std::nullopt;
        }
    }
    const std::int64_t painted = monotonicNanoseconds();
    m_process.waitForFinished(mapTimeoutMs);
    return FirstFrame { double(*mapped) / 1e6, double(painted - launched) / 1e6 };
}

void GameUnderX::runXdotool(const QStringList& arguments)
{
    QProcess xdotool;
    xdotool.setProcessEnvironment(environment());
    xdotool.start(QStringLiteral("xdotool"), arguments);
    xdotool.waitForFinished(10'000);
}

void GameUnderX::click(QPoint at)
{
    // Without a window manager the window keeps the keyboard only when it is given to it.
    runXdotool({ QStringLiteral("windowfocus"), QString::number(m_window) });
    runXdotool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
        QStringLiteral("1") });
}

QProcess* GameUnderX::pressKeys(const QStringList& keys, int delayMs)
{
    m_keys = std::make_unique<QProcess>();
    m_keys->setProcessEnvironment(environment());
    m_keys->start(QStringLiteral("xdotool"), QStringList { QStringLiteral("key"), QStringLiteral("--delay"), QString::number(delayMs) } + keys);
    m_keys->waitForStarted(5000);
    return m_keys.get();
}
