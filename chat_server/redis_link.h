#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <vector>

struct redisAsyncContext;
class RedisQtAdapter;

// How long a Redis link waits for things, since hiredis's Qt adapter sets no timers of its own.
struct RedisTimings {
    std::chrono::milliseconds connectTimeout { 3000 };
    // A publishing link sends PING this often and gives up on Redis when no answer came within
    // pingTimeout, which also catches a Redis that is stalled rather than gone.
    std::chrono::milliseconds pingInterval { 1000 };
    std::chrono::milliseconds pingTimeout { 3000 };
    // Reconnection waits from retryFirst, doubling up to retryLongest, each time cut by a random
    // share of up to a half, so that instances which lost Redis together do not return together.
    std::chrono::milliseconds retryFirst { 250 };
    std::chrono::milliseconds retryLongest { 10000 };
};

// One connection to Redis through hiredis's async API, run by this thread's Qt event loop
// through hiredis's Qt adapter. A subscribed connection takes no other commands, so a link is
// used either to publish or to subscribe. hiredis frees a context once it has disconnected, so
// each connectTo() makes a new one; the adapters of finished contexts are retired apart.
class RedisLink : public QObject {
    Q_OBJECT

public:
    enum class Use { publish,
        subscribe };

    RedisLink(Use use, const RedisTimings& timings, QObject* parent = nullptr);
    ~RedisLink() override;

    // Starts connecting to an IP address (not a host name: hiredis would resolve it while the
    // whole server waits). Ends with connected() or lost().
    void connectTo(const QString& ip, quint16 port);
    // Ends the connection, if any, at once; lost() tells the reason unless the link was idle.
    void drop(const QString& reason);
    bool isConnected() const { return m_connected; }

    // Publishing link: false, and nothing sent, when not connected or when too many messages
    // already wait for Redis's answer.
    bool publish(const QByteArray& channel, const QByteArray& message);
    // Subscribing link: subscribed() once Redis confirms, then message() for each message.
    void subscribe(const QByteArray& channel);

signals:
    void connected();
    void subscribed();
    void message(const QByteArray& payload);
    // The connection failed or ended; this link holds no context any more.
    void lost(const QString& reason);

private:
    static void onConnect(const redisAsyncContext* context, int status);
    static void onDisconnect(const redisAsyncContext* context, int status);
    static void onPublishReply(redisAsyncContext* context, void* reply, void* link);
    static void onPingReply(redisAsyncContext* context, void* reply, void* link);
    static void onSubscriptionReply(redisAsyncContext* context, void* reply, void* link);

    void contextGone(const QString& reason);
    void retireAdapters();
    void checkPulse();

    const Use m_use;
    const RedisTimings m_timings;
    redisAsyncContext* m_context = nullptr;
    std::unique_ptr<RedisQtAdapter> m_adapter;
    // Adapters whose context hiredis has freed (or is freeing); see retireAdapters().
    std::vector<std::unique_ptr<RedisQtAdapter>> m_retired;
    bool m_connected = false;
    bool m_destroying = false;
    QString m_dropReason;
    int m_waitingReplies = 0;
    qint64 m_pingSentMs = -1;
    QElapsedTimer m_clock;
    QTimer m_connectTimer;
    QTimer m_pulseTimer;
};
