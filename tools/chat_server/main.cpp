/*
 * Runs the chat server as a console program: the options are read first, and only a usable set
 * without help text leads to a listening server and the event loop. The exit status is 2 for
 * unusable options, 1 when listening fails and 0 after help.
 */
#include "chat_server.h"
#include "server_options.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void printLine(FILE* stream, const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    // Output to a pipe is usually buffered, so without the flush a reader might not see the line
    // while the server runs.
    std::fflush(stream);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tunnix-chat-server"));
    const auto result = readServerOptions(QCoreApplication::arguments());
    if (const QString* error = std::get_if<QString>(&result)) {
        printLine(stderr, QStringLiteral("chat server: ") + *error);
        return 2;
    }
    const ServerOptions& options = std::get<ServerOptions>(result);
    if (!options.helpText.isEmpty()) {
        printLine(stdout, options.helpText);
        return 0;
    }

    ChatServer server;
    if (!server.listen(options.address, options.port)) {
        printLine(stderr, QStringLiteral("chat server cannot listen on %1 port %2: %3")
                              .arg(options.address.toString())
                              .arg(options.port)
                              .arg(server.errorString()));
        return 1;
    }
    printLine(stdout, QStringLiteral("chat server listening on %1").arg(server.url().toString()));
    return app.exec();
}
