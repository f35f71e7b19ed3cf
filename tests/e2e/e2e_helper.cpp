// Small jobs the end-to-end driver cannot do with the X command-line tools alone.
//
//   tunnix-e2e-helper say URL LINE
//       Connects to the chat server at URL as a second chat client, sends LINE and waits until
//       the server relays it back, so the driver knows the line went out to every client.
//   tunnix-e2e-helper close-window WINDOW
//       Asks the X window WINDOW (a decimal id, as xdotool prints it) to close, exactly as a
//       window manager does when the user clicks the title bar's close button.
//
// Exit status: 0 on success, 1 on failure, 2 on bad arguments, 3 when closing windows is not
// supported by this build (it was made without the XCB headers).

#include "websocket/websocket_client.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef TUNNIX_E2E_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace {

int say(int argc, char** argv, const QString& url, const QString& line)
{
    QCoreApplication app(argc, argv);
    // The game's own limit on a message: the helper is a player's chat, not a test of limits.
    WebSocketClient socket(qint64(1) << 20);
    int status = 1;
    QObject::connect(&socket, &WebSocketClient::opened, &app, [&] { socket.sendText(line); });
    QObject::connect(&socket, &WebSocketClient::textMessageReceived, &app, [&](const QString& message) {
        // The server relays every line to every client, its sender included; seeing our own
        // line come back means the other clients have been sent it as well.
        if (message == line) {
            status = 0;
            socket.close();
            app.quit();
        }
    });
    QObject::connect(&socket, &WebSocketClient::ended, &app, [&] {
        if (status != 0)
            std::fprintf(stderr, "e2e helper: chat connection failed: %s\n", qPrintable(socket.errorString()));
        app.quit();
    });
    // A generous limit: the machine may be busy, but a relay that takes this long is broken.
    QTimer::singleShot(20000, &app, [&] {
        std::fprintf(stderr, "e2e helper: the server did not relay the line within 20 s\n");
        app.quit();
    });
    socket.open(QUrl(url));
    app.exec();
    return status;
}

int closeWindow(const char* windowText)
{
#ifdef TUNNIX_E2E_HAVE_XCB
    char* end = nullptr;
    const unsigned long window = std::strtoul(windowText, &end, 10);
    if (end == windowText || *end != '\0' || window == 0) {
        std::fprintf(stderr, "e2e helper: not a window id: %s\n", windowText);
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "e2e helper: cannot connect to the X server\n");
        xcb_disconnect(connection);
        return 1;
    }
    const auto atom = [connection](const char* name) {
        const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    };
    // This is the ICCCM close request: the application decides what closing means, just as it
    // does when a real user closes the window. Destroying the window instead would skip that.
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window);
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    const xcb_void_cookie_t sent = xcb_send_event_checked(
        connection, 0, xcb_window_t(window), XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_generic_error_t* error = xcb_request_check(connection, sent);
    const int status = error ? 1 : 0;
    if (error)
        std::fprintf(stderr, "e2e helper: the X server refused the close request (error %d)\n", error->error_code);
    std::free(error);
    xcb_disconnect(connection);
    return status;
#else
    (void)windowText;
    std::fprintf(stderr, "e2e helper: built without XCB, cannot ask a window to close\n");
    return 3;
#endif
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "say") == 0)
        return say(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromUtf8(argv[3]));
    if (argc == 3 && std::strcmp(argv[1], "close-window") == 0)
        return closeWindow(argv[2]);
    std::fprintf(stderr, "usage: tunnix-e2e-helper say URL LINE | close-window WINDOW\n");
    return 2;
}
