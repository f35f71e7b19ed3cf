#pragma once

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QString>
#include <cstdint>
#include <optional>

struct xcb_connection_t;

// A virtual X server of the benchmark's own (Xvfb, 1920 x 1080 at 24 bits, the first free display
// number from 170 up, so that it never meets the end-to-end test's), and one client connection
// to it. The connection watches the root window, so it sees the moment a top-level window is
// mapped without polling, and it takes screenshots. Linux only, like every real-window figure.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool isRunning() const { return m_connection != nullptr; }
    // Why the server is not running.
    const QString& error() const { return m_error; }
    // ":N", for DISPLAY.
    QString display() const { return QStringLiteral(":%1").arg(m_number); }
    qint64 pid() const { return m_process.processId(); }

    // Forgets every window event seen so far.
    void drainEvents();
    struct MappedWindow {
        // Monotonic time (ns) at which the server reported the mapping.
        std::int64_t seenAt = 0;
        std::uint32_t window = 0;
    };
    // Waits until a top-level window with exactly that title is mapped; none when the time is up.
    std::optional<MappedWindow> waitForMappedWindow(const QByteArray& title, int timeoutMs);
    // The whole screen, or a null image when the server does not answer.
    QImage screenshot();

private:
    bool start(int number);
    QByteArray windowTitle(std::uint32_t window);

    QProcess m_process;
    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
    int m_number = 0;
    QString m_error;
};
