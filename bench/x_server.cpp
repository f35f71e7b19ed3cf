/*
 * Starts Xvfb on a display number that looks free, retries on the next one if it does not answer,
 * and then keeps one xcb connection for everything else. That connection subscribes to events of
 * the root window's children, which waitForMappedWindow reads and matches by title, and it also
 * fetches the root window's pixels. Without a connection the public calls return empty results
 * instead of failing.
 */
#include "x_server.h"

#include "monotonic.h"

#include <QFile>
#include <QThread>
#include <cstdlib>
#include <memory>
#include <poll.h>
#include <xcb/xcb.h>

namespace {

constexpr int firstDisplay = 170;
constexpr int lastDisplay = 250;
// Counts only servers actually launched; numbers skipped as taken cost no attempt.
constexpr int maxAttempts = 5;
constexpr int readyTimeoutMs = 20'000;

// xcb hands out events and replies allocated with malloc, which the caller must release with free,
// not delete.
struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template<typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

// Either trace is enough to skip the number: the lock file or the server's socket.
bool displayTaken(int number)
{
    return QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))
        || QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number));
}

}

XServer::XServer()
{
    int attempts = 0;
    for (int number = firstDisplay; number <= lastDisplay && attempts < maxAttempts; ++number) {
        if (displayTaken(number))
            continue;
        ++attempts;
        if (start(number))
            return;
    }
    // The text is empty only if no launch was tried, so a launch failure keeps its own message.
    if (m_error.isEmpty())
        m_error = QStringLiteral("no free X display number between %1 and %2").arg(firstDisplay).arg(lastDisplay);
}

XServer::~XServer()
{
    // The client side goes first, while the server still runs. The server then gets 3 seconds to
    // end by itself before it is killed.
    if (m_connection)
        xcb_disconnect(m_connection);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

bool XServer::start(int number)
{
    m_number = number;
    m_process.setProgram(QStringLiteral("Xvfb"));
    m_process.setArguments({ display(), QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1920x1080x24"),
        QStringLiteral("-nolisten"), QStringLiteral("tcp") });
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start();
    if (!m_process.waitForStarted(5000)) {
        m_error = QStringLiteral("Xvfb could not start: %1").arg(m_process.errorString());
        return false;
    }
    const std::int64_t deadline = monotonicNanoseconds() + std::int64_t(readyTimeoutMs) * 1'000'000;
    const QByteArray name = display().toLatin1();
    while (m_process.state() == QProcess::Running && monotonicNanoseconds() < deadline) {
        xcb_connection_t* connection = xcb_connect(name.constData(), nullptr);
        if (!xcb_connection_has_error(connection)) {
            m_connection = connection;
            break;
        }
        // xcb_connect returns an object even when it fails, and that object must be released too.
        // The server needs a moment before it accepts clients, hence the retry every 50 ms.
        xcb_disconnect(connection);
        QThread::msleep(50);
    }
    if (!m_connection) {
        // Most likely another program took the same number at the same moment: try the next one.
        m_error = QStringLiteral("Xvfb on %1 never answered").arg(display());
        // One QProcess runs one program at a time, so this server must be gone before the
        // constructor calls start() with the next number.
        m_process.kill();
        m_process.waitForFinished(3000);
        return false;
    }
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    // This mask reports changes to direct children of the root, which is where top-level windows
    // appear.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    // xcb buffers requests. Unflushed, the subscription could still sit in the buffer while a
    // window is mapped, and that mapping would go unreported.
    xcb_flush(m_connection);
    return true;
}

void XServer::drainEvents()
{
    if (!m_connection)
        return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
        std::free(event);
}

// Events are consumed while waiting, so mappings of windows with other titles are lost to later
// calls. Mappings that arrived before the call still count unless drainEvents() removed them.
std::optional<XServer::MappedWindow> XServer::waitForMappedWindow(const QByteArray& title, int timeoutMs)
{
    if (!m_connection)
        return std::nullopt;
    const std::int64_t deadline = monotonicNanoseconds() + std::int64_t(timeoutMs) * 1'000'000;
    while (true) {
        XcbReply<xcb_generic_event_t> event(xcb_poll_for_event(m_connection));
        if (!event) {
            const std::int64_t left = deadline - monotonicNanoseconds();
            // A broken connection must end the loop here, since its descriptor could keep waking
            // poll at once.
            if (left <= 0 || xcb_connection_has_error(m_connection))
                return std::nullopt;
            pollfd descriptor { xcb_get_file_descriptor(m_connection), POLLIN, 0 };
            // The wait is rounded up to whole milliseconds: 2.5 ms left gives 3, and 0.4 ms gives
            // 1 rather than 0, which would spin.
            poll(&descriptor, 1, int(left / 1'000'000) + 1);
            continue;
        }
        // The top bit only marks events sent by another client with SendEvent, so it is masked off
        // before the type is compared.
        if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
            continue;
        // The time is taken before the title is asked for, which costs a round trip.
        const std::int64_t seen = monotonicNanoseconds();
        const auto* mapped = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
        if (windowTitle(mapped->window) == title)
            return MappedWindow { seen, mapped->window };
    }
}

QByteArray XServer::windowTitle(std::uint32_t window)
{
    // The length counts 32-bit units, so at most 256 bytes of the title are read; a longer title
    // comes back cut and cannot match in full. A window that is already gone gives no reply and so
    // an empty title.
    const xcb_get_property_cookie_t cookie
        = xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 64);
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection, cookie, nullptr));
    if (!reply)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
        xcb_get_property_value_length(reply.get()));
}

QImage XServer::screenshot()
{
    if (!m_connection)
        return {};
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;
    const xcb_get_image_cookie_t cookie
        = xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, 0, 0, std::uint16_t(width), std::uint16_t(height), ~0u);
    // The reply owns the pixels and frees them on return, so the image built on them below is
    // deep-copied.
    XcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(m_connection, cookie, nullptr));
    if (!reply || reply->depth != 24 || xcb_get_image_data_length(reply.get()) != width * height * 4)
        return {};
    // 24-bit depth comes as 32 bits a pixel, blue first: the layout of Format_RGB32.
    return QImage(xcb_get_image_data(reply.get()), width, height, width * 4, QImage::Format_RGB32).copy();
}
