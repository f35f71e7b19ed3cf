#pragma once

#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

class XServer;

// CPU time (user and system, every thread) that a process has used so far, in seconds, from
// /proc/<pid>/stat; -1 when the process is gone.
double processCpuSeconds(qint64 pid);

// The real tunnix program (the one beside the benchmark) in a window on an XServer, with its
// chat pointed at a loopback address where nobody listens, or at a live server of the
// benchmark's own. Input comes from xdotool. The program is stopped when this object goes.
class GameUnderX {
public:
    // chatHost: where the game's chat connects; empty for the address where nobody listens.
    explicit GameUnderX(XServer& x, QString chatHost = {});
    ~GameUnderX();
    GameUnderX(const GameUnderX&) = delete;
    GameUnderX& operator=(const GameUnderX&) = delete;

    // Starts the program and waits for its window; the time from launch to the window being
    // mapped, in milliseconds, or none with the reason.
    std::optional<double> launch(QString* error);
    struct FirstFrame {
        double mappedMs = 0.0;
        double framePaintedMs = 0.0;
    };
    // Starts the program asking it to quit after its first painted frame, which it says on
    // stdout: the times from launch to the window being mapped and to that line. The program
    // has quit when this returns.
    std::optional<FirstFrame> launchToFirstFrame(QString* error);
    qint64 pid() const { return m_process.processId(); }

    // A left click at a screen point.
    void click(QPoint at);
    // Starts pressing the keys one after another, delayMs apart; the caller waits for the
    // returned process (owned by this object) to finish.
    QProcess* pressKeys(const QStringList& keys, int delayMs);

private:
    QProcessEnvironment environment() const;
    std::optional<std::int64_t> start(QString* error);
    void runXdotool(const QStringList& arguments);

    XServer& m_x;
    QString m_chatHost;
    QTemporaryDir m_runtime;
    QProcess m_process;
    std::uint32_t m_window = 0;
    std::unique_ptr<QProcess> m_keys;
};
