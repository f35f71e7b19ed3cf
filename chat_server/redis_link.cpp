#include "redis_link.h"

#include <hiredis/adapters/qt.h>
#include <hiredis/async.h>
#include <hiredis/hiredis.h>

#include <utility>

namespace {

// Messages that may wait for Redis's answer before publishing is refused. A Redis that stops
// answering is found by the PING within seconds; this only bounds the memory meanwhile.
constexpr int mostWaitingReplies = 100000;

RedisLink* linkOf(const redisAsyncContext* context)
{
    return static_cast<RedisLink*>(context->data);
}

QString errorText(const redisAsyncContext* context, const char* fallback)
{
    return context->errstr && context->errstr[0] ? QString::fromLocal8Bit(context->errstr) : QString::fromLatin1(fallback);
}

} // namespace

RedisLink::RedisLink(Use use, const RedisTimings& timings, QObject* parent)
    : QObject(parent)
    , m_use(use)
    , m_timings(timings)
{
    m_clock.start();
    m_connectTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        drop(QStringLiteral("no connection within %1 ms").arg(m_timings.connectTimeout.count()));
    });
    m_pulseTimer.setInterval(m_timings.pingInterval);
    connect(&m_pulseTimer, &QTimer::timeout, this, &RedisLink::checkPulse);
}

RedisLink::~RedisLink()
{
    // Freeing calls back into this link (with no reply, and its disconnect callback), which
    // must then only count, not signal.
    m_destroying = true;
    if (m_context)
        redisAsyncFree(std::exchange(m_context, nullptr));
    if (m_adapter)
        m_retired.push_back(std::move(m_adapter));
    retireAdapters();
}

void RedisLink::connectTo(const QString& ip, quint16 port)
{
    drop(QStringLiteral("reconnecting"));
    m_dropReason.clear();
    redisAsyncContext* context = redisAsyncConnect(ip.toLatin1().constData(), port);
    if (!context || context->err) {
        const QString reason = context ? errorText(context, "cannot connect") : QStringLiteral("out of memory");
        if (context)
            redisAsyncFree(context);
        // Told on the next pass of the loop, like every other outcome of connecting.
        QMetaObject::invokeMethod(
            this, [this, reason] { emit lost(reason); }, Qt::QueuedConnection);
        return;
    }
    m_context = context;
    m_context->data = this;
    // The adapter must outlive the context: hiredis calls it while freeing the context.
    m_adapter = std::make_unique<RedisQtAdapter>();
    m_adapter->setContext(m_context);
    redisAsyncSetConnectCallback(m_context, &RedisLink::onConnect);
    redisAsyncSetDisconnectCallback(m_context, &RedisLink::onDisconnect);
    m_connectTimer.start(m_timings.connectTimeout);
}

void RedisLink::drop(const QString& reason)
{
    if (!m_context)
        return;
    m_dropReason = reason;
    // Freeing runs the waiting callbacks with no reply and, for a connected context, the
    // disconnect callback, which calls contextGone(); a context still connecting gets none.
    redisAsyncContext* context = m_context;
    redisAsyncFree(context);
    if (m_context == context)
        contextGone(reason);
    retireAdapters();
}

bool RedisLink::publish(const QByteArray& channel, const QByteArray& message)
{
    if (!m_connected || m_use != Use::publish || m_waitingReplies >= mostWaitingReplies)
        return false;
    const char* arguments[] = { "PUBLISH", channel.constData(), message.constData() };
    const size_t lengths[] = { 7, size_t(channel.size()), size_t(message.size()) };
    if (redisAsyncCommandArgv(m_context, &RedisLink::onPublishReply, this, 3, arguments, lengths) != REDIS_OK)
        return false;
    ++m_waitingReplies;
    return true;
}

void RedisLink::subscribe(const QByteArray& channel)
{
    if (!m_connected || m_use != Use::subscribe)
        return;
    const char* arguments[] = { "SUBSCRIBE", channel.constData() };
    const size_t lengths[] = { 9, size_t(channel.size()) };
    redisAsyncCommandArgv(m_context, &RedisLink::onSubscriptionReply, this, 2, arguments, lengths);
}

void RedisLink::onConnect(const redisAsyncContext* context, int status)
{
    RedisLink* link = linkOf(context);
    if (!link || link->m_destroying)
        return;
    if (status != REDIS_OK) {
        // hiredis frees the context as soon as this returns.
        link->contextGone(errorText(context, "cannot connect"));
        return;
    }
    link->m_connected = true;
    link->m_connectTimer.stop();
    // A subscribing link sends nothing, so only TCP keep-alive notices a peer that vanished
    // without closing (a publishing link has its PING as well).
    redisEnableKeepAlive(&link->m_context->c);
    if (link->m_use == Use::publish)
        link->m_pulseTimer.start();
    emit link->connected();
}

void RedisLink::onDisconnect(const redisAsyncContext* context, int status)
{
    RedisLink* link = linkOf(context);
    if (!link || link->m_destroying)
        return;
    const QString reason = link->m_dropReason.isEmpty()
        ? (status == REDIS_OK ? QStringLiteral("connection closed") : errorText(context, "connection lost"))
        : link->m_dropReason;
    link->contextGone(reason);
}

void RedisLink::onPublishReply(redisAsyncContext*, void*, void* link)
{
    --static_cast<RedisLink*>(link)->m_waitingReplies;
}

void RedisLink::onPingReply(redisAsyncContext*, void* reply, void* link)
{
    RedisLink* self = static_cast<RedisLink*>(link);
    --self->m_waitingReplies;
    if (reply)
        self->m_pingSentMs = -1;
}

void RedisLink::onSubscriptionReply(redisAsyncContext*, void* reply, void* link)
{
    const auto* answer = static_cast<const redisReply*>(reply);
    RedisLink* self = static_cast<RedisLink*>(link);
    if (!answer || self->m_destroying || answer->type != REDIS_REPLY_ARRAY || answer->elements < 3)
        return;
    const redisReply* kind = answer->element[0];
    const redisReply* payload = answer->element[2];
    const QByteArrayView kindText(kind->str, qsizetype(kind->len));
    if (kindText == "message" && payload->type == REDIS_REPLY_STRING)
        emit self->message(QByteArray(payload->str, qsizetype(payload->len)));
    else if (kindText == "subscribe")
        emit self->subscribed();
}

void RedisLink::contextGone(const QString& reason)
{
    m_context = nullptr;
    m_connected = false;
    m_waitingReplies = 0;
    m_pingSentMs = -1;
    m_connectTimer.stop();
    m_pulseTimer.stop();
    // hiredis may still call the adapter while it frees the context, so it is retired only on
    // the next pass of the loop (or at the end of drop(), once freeing is done).
    if (m_adapter) {
        m_retired.push_back(std::move(m_adapter));
        QMetaObject::invokeMethod(this, &RedisLink::retireAdapters, Qt::QueuedConnection);
    }
    if (!m_destroying)
        emit lost(reason);
}

void RedisLink::retireAdapters()
{
    // The adapter's destructor writes into its context, which hiredis has freed by now, so each
    // adapter is first pointed at an empty stand-in that outlives it.
    for (std::unique_ptr<RedisQtAdapter>& adapter : m_retired) {
        redisAsyncContext standIn {};
        adapter->setContext(&standIn);
        adapter.reset();
    }
    m_retired.clear();
}

void RedisLink::checkPulse()
{
    if (!m_connected)
        return;
    const qint64 now = m_clock.elapsed();
    if (m_pingSentMs >= 0) {
        if (now - m_pingSentMs >= m_timings.pingTimeout.count())
            drop(QStringLiteral("no answer to PING within %1 ms").arg(m_timings.pingTimeout.count()));
        return;
    }
    if (redisAsyncCommand(m_context, &RedisLink::onPingReply, this, "PING") == REDIS_OK) {
        ++m_waitingReplies;
        m_pingSentMs = now;
    }
}
