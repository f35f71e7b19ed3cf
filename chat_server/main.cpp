#include "chat_server.h"
#include "file_limit.h"
#include "server_options.h"
#include "stop_signal.h"

#ifdef TUNNIX_WITH_REDIS
#include "redis_relay.h"
#endif

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

void printLine(FILE* stream, const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void printLog(const QString& line)
{
    printLine(stdout, line);
}

// Each client holds one open file (its socket); a few more are the server's own.
void warnAboutFileLimit(int maxConnections)
{
    constexpr qint64 ownFiles = 64;
    const qint64 wanted = maxConnections + ownFiles;
    const qint64 limit = raiseOpenFileLimit(wanted);
    if (limit >= 0 && limit < wanted) {
        printLine(stderr, QStringLiteral("chat server: warning: only %1 files may be open at once, so fewer than %2 "
                                         "clients can connect, not --max-connections %3; raise the limit "
                                         "(ulimit -n, or LimitNOFILE= for a service)")
                              .arg(limit)
                              .arg(std::max<qint64>(0, limit - ownFiles))
                              .arg(maxConnections));
    }
}

#ifdef TUNNIX_WITH_REDIS
// Joins the instances through Redis before the server takes its first client, so a server that
// cannot share its lines never starts as if it could. Empty on success, else the reason.
QString joinThroughRedis(RedisRelay& relay)
{
    QString failure;
    QEventLoop waiting;
    QObject::connect(&relay, &RedisRelay::ready, &waiting, &QEventLoop::quit);
    QObject::connect(&relay, &RedisRelay::failed, &waiting, [&](const QString& reason) {
        failure = reason;
        waiting.quit();
    });
    relay.start();
    waiting.exec();
    return failure;
}
#endif

// How long a stopping server waits for its clients to answer the close.
constexpr int stopWaitMs = 3000;

} // namespace

int main(int argc, char** argv)
{
    // Qt's own event dispatcher, not glib's: glib's socket bookkeeping walks every socket on
    // every change, which costs most of the server's time once thousands are connected.
    if (qEnvironmentVariableIsEmpty("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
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

    warnAboutFileLimit(options.limits.maxConnections);
    ChatServer server(options.limits);
    QObject::connect(&server, &ChatServer::logged, &printLog);
#ifdef TUNNIX_WITH_REDIS
    std::unique_ptr<RedisRelay> relay;
    if (options.redis) {
        relay = std::make_unique<RedisRelay>(options.redis->host, options.redis->port, options.redisChannel);
        QObject::connect(relay.get(), &RedisRelay::logged, &printLog);
        if (const QString failure = joinThroughRedis(*relay); !failure.isEmpty()) {
            printLine(stderr, QStringLiteral("chat server: ") + failure);
            return 1;
        }
        relay->serve(server);
    }
#else
    if (options.redis) {
        printLine(stderr, QStringLiteral("chat server: this build has no Redis support (hiredis was not found)"));
        return 2;
    }
#endif

    if (!server.listen(options.address, options.port)) {
        printLine(stderr, QStringLiteral("chat server cannot listen on %1 port %2: %3").arg(options.address.toString()).arg(options.port).arg(server.errorString()));
        return 1;
    }
    printLine(stdout, QStringLiteral("chat server listening on %1").arg(server.url().toString()));

    // A stop request closes every client with "going away" and leaves Redis; the process ends
    // once the clients are gone, or after stopWaitMs at most.
    StopSignal stopSignal;
    QObject::connect(&stopSignal, &StopSignal::requested, &app, [&] {
        const int closing = server.stop();
        printLog(QStringLiteral("stopping: closing %1 clients (going away)").arg(closing));
#ifdef TUNNIX_WITH_REDIS
        relay.reset();
#endif
        QObject::connect(&server, &ChatServer::clientCountChanged, &app, [](int count) {
            if (count == 0)
                QCoreApplication::exit(0);
        });
        QTimer::singleShot(stopWaitMs, &app, [] { QCoreApplication::exit(0); });
        if (server.clientCount() == 0)
            QCoreApplication::exit(0);
    });
    return app.exec();
}
