/*
 * Shares chat lines between server instances over one Redis channel. publish() wraps each local
 * line in an envelope with this instance's id, and takeMessage() passes on the lines of other
 * instances, leaving out repeats. The relay counts as up only when both links are connected and
 * the subscription is confirmed. Losing either link drops both and schedules a retry, but a loss
 * before the first success ends in failed() instead.
 */
#include "redis_relay.h"

#include "chat_server.h"
#include "relay_envelope.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QRandomGenerator>

#include <algorithm>

namespace {

// Senders not heard from for this long are forgotten, so the table stays as small as the crowd.
constexpr qint64 senderMemoryMs = 10 * 60 * 1000;

QByteArray newInstanceId()
{
    return QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0');
}

} // namespace

RedisRelay::RedisRelay(
    const QString& host, quint16 port, const QString& channel, const RedisTimings& timings, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_port(port)
    , m_channel(channel.toUtf8())
    , m_timings(timings)
    , m_instanceId(newInstanceId())
    , m_publisher(RedisLink::Use::publish, timings)
    , m_subscriber(RedisLink::Use::subscribe, timings)
{
    m_clock.start();
    // Queued, so that whatever the relay does about a link never runs inside hiredis's callbacks.
    connect(&m_publisher, &RedisLink::connected, this, &RedisRelay::linkUp, Qt::QueuedConnection);
    connect(
        &m_subscriber, &RedisLink::connected, this, [this] { m_subscriber.subscribe(m_channel); },
        Qt::QueuedConnection);
    connect(
        &m_subscriber, &RedisLink::subscribed, this, [this] {
            m_subscribed = true;
            linkUp();
        },
        Qt::QueuedConnection);
    connect(&m_publisher, &RedisLink::lost, this, &RedisRelay::linkLost, Qt::QueuedConnection);
    connect(&m_subscriber, &RedisLink::lost, this, &RedisRelay::linkLost, Qt::QueuedConnection);
    // Not queued like the others: takeMessage() runs inside hiredis's callback, so it must not
    // drop or reconnect a link.
    connect(&m_subscriber, &RedisLink::message, this, &RedisRelay::takeMessage);
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &RedisRelay::connectLinks);
    m_forgetTimer.setInterval(senderMemoryMs / 10);
    connect(&m_forgetTimer, &QTimer::timeout, this, &RedisRelay::forgetQuietSenders);
}

void RedisRelay::start()
{
    // Names are looked up once, here, before the server serves anyone; hiredis would look them
    // up again on every reconnection, blocking the event loop each time.
    QHostAddress address;
    if (address.setAddress(m_host)) {
        m_ip = address.toString();
    } else {
        const QHostInfo info = QHostInfo::fromName(m_host);
        if (info.addresses().isEmpty()) {
            // Queued, so that a caller which enters its event loop only after start() returns
            // still gets the signal inside that loop.
            QMetaObject::invokeMethod(
                this, [this] {
                    emit failed(QStringLiteral("cannot reach Redis at %1: the host name is unknown").arg(where()));
                },
                Qt::QueuedConnection);
            return;
        }
        // Every reconnection uses this one address, even if the name points elsewhere by then.
        m_ip = info.addresses().first().toString();
    }
    m_started = true;
    m_forgetTimer.start();
    connectLinks();
}

void RedisRelay::serve(ChatServer& server)
{
    connect(&server, &ChatServer::lineRelayed, this, &RedisRelay::publish);
    connect(this, &RedisRelay::lineReceived, &server, &ChatServer::deliverFromElsewhere);
}

void RedisRelay::publish(quint64 senderId, quint64 sequence, const QByteArray& utf8Line)
{
    const RelayEnvelope envelope { m_instanceId, senderId, sequence, utf8Line };
    // A line that cannot be shared is only counted, not kept for sending later.
    if (!m_up || !m_publisher.publish(m_channel, envelope.encode()))
        ++m_unshared;
}

void RedisRelay::connectLinks()
{
    // A confirmation belongs to one connection, so the new one must bring its own before linkUp()
    // goes on.
    m_subscribed = false;
    m_publisher.connectTo(m_ip, m_port);
    m_subscriber.connectTo(m_ip, m_port);
}

void RedisRelay::linkUp()
{
    // Runs when the publisher connects and when the subscription is confirmed, in either order;
    // only the call that finds everything in place goes on.
    if (m_up || !m_publisher.isConnected() || !m_subscriber.isConnected() || !m_subscribed)
        return;
    m_up = true;
    m_failedTries = 0;
    if (!m_everUp) {
        m_everUp = true;
        emit logged(QStringLiteral("redis: joined %1, channel \"%2\", as instance %3")
                        .arg(where(), QString::fromUtf8(m_channel), QString::fromLatin1(m_instanceId)));
        emit ready();
    } else {
        emit logged(QStringLiteral("redis: back at %1 after %2 s; %3 lines reached only this instance meanwhile")
                        .arg(where())
                        .arg(double(m_clock.elapsed() - m_downSinceMs) / 1000.0, 0, 'f', 1)
                        .arg(m_unshared));
    }
    emit upChanged(true);
}

void RedisRelay::linkLost(const QString& reason)
{
    if (!m_started)
        return;
    if (!m_everUp) {
        // Cleared before the drops, so the lost() signals they cause are ignored and failed() is
        // emitted once.
        m_started = false;
        m_publisher.drop(QStringLiteral("giving up"));
        m_subscriber.drop(QStringLiteral("giving up"));
        emit failed(QStringLiteral("cannot reach Redis at %1: %2").arg(where(), reason));
        return;
    }
    if (m_retryTimer.isActive())
        return; // The other link's loss, or the drop below, of the same outage.
    // Failed retries find m_up already false, so the start time and the count of unshared lines
    // cover the whole outage, and its loss is logged once.
    if (m_up) {
        m_up = false;
        m_downSinceMs = m_clock.elapsed();
        m_unshared = 0;
        emit logged(QStringLiteral("redis: lost %1 (%2); lines reach only this instance's clients until it is back")
                        .arg(where(), reason));
        emit upChanged(false);
    }
    // Both links start afresh together, so the relay is never half joined.
    m_publisher.drop(QStringLiteral("the other link was lost"));
    m_subscriber.drop(QStringLiteral("the other link was lost"));
    scheduleRetry();
}

void RedisRelay::scheduleRetry()
{
    const qint64 first = m_timings.retryFirst.count();
    const qint64 longest = m_timings.retryLongest.count();
    // With the default timings, the fourth try in a row has m_failedTries at 3: 250 << 3 is 2000
    // ms, and the random cut leaves 1001 to 2000. From the seventh on, 16000 and more is capped to
    // 10000. The shift stops at 20, so a long outage cannot overflow it.
    const qint64 full = std::min(longest, first << std::min(m_failedTries, 20));
    ++m_failedTries;
    const qint64 wait = std::max<qint64>(1, full - qint64(QRandomGenerator::global()->bounded(double(full) / 2.0)));
    m_retryTimer.start(std::chrono::milliseconds(wait));
}

void RedisRelay::takeMessage(const QByteArray& payload)
{
    const std::optional<RelayEnvelope> envelope = RelayEnvelope::decode(payload);
    const qint64 now = m_clock.elapsed();
    if (!envelope) {
        if (m_lastMalformedLogMs < 0 || now - m_lastMalformedLogMs >= 60000) {
            m_lastMalformedLogMs = now;
            emit logged(QStringLiteral("redis: ignored a message on \"%1\" that no instance sent")
                            .arg(QString::fromUtf8(m_channel)));
        }
        return;
    }
    // Redis delivers to every subscriber of the channel, this instance's own link included.
    if (envelope->instanceId == m_instanceId)
        return;
    // The key joins both ids, since two instances may use the same sender id.
    SenderState& sender = m_senders[envelope->instanceId + ' ' + QByteArray::number(envelope->senderId)];
    sender.lastSeenMs = now;
    // Redis keeps one publisher's order, so an old sequence can only be a repeat: it is skipped.
    if (envelope->sequence <= sender.sequence)
        return;
    // Gaps are let through: after 5, an 8 is delivered and becomes the new mark, and a 6 arriving
    // later is skipped.
    sender.sequence = envelope->sequence;
    emit lineReceived(envelope->utf8Line);
}

void RedisRelay::forgetQuietSenders()
{
    const qint64 now = m_clock.elapsed();
    // Checked once a minute, so an entry goes after 10 to about 11 quiet minutes.
    m_senders.removeIf([now](const auto& entry) { return now - entry.value().lastSeenMs > senderMemoryMs; });
}

QString RedisRelay::where() const
{
    // An IPv6 address has colons of its own, so ::1 with port 6379 is shown as [::1]:6379.
    return m_host.contains(u':') ? QStringLiteral("[%1]:%2").arg(m_host).arg(m_port)
                                 : QStringLiteral("%1:%2").arg(m_host).arg(m_port);
}
