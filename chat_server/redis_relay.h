#pragma once

#include "redis_link.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

class ChatServer;

// Joins chat server instances into one room through a Redis pub/sub channel. Every line a
// client of this instance sends is published, tagged with this instance's id and the sender's
// sequence; lines published by other instances come back as lineReceived(), each sender's in
// order, and this instance's own are skipped (its clients have them already).
//
// Redis pub/sub delivers at most once. While Redis is away, lines reach only the clients of
// the instance they were sent to (the log says so, and how many when it is back); the relay
// reconnects with growing, jittered waits and subscribes again.
class RedisRelay : public QObject {
    Q_OBJECT

public:
    RedisRelay(const QString& host, quint16 port, const QString& channel, const RedisTimings& timings = {},
        QObject* parent = nullptr);

    // Connects for the first time: ready() once both links are up, failed() if either cannot
    // be made. Only after ready() does the relay reconnect on its own.
    void start();
    bool isUp() const { return m_up; }
    const QByteArray& instanceId() const { return m_instanceId; }

    // Publishes the lines the server's clients send and delivers the other instances' lines to
    // them. The server must outlive the relay or be destroyed with it.
    void serve(ChatServer& server);
    // Publishes a line a client of this instance sent (see ChatServer::lineRelayed).
    void publish(quint64 senderId, quint64 sequence, const QByteArray& utf8Line);

signals:
    void ready();
    void failed(const QString& reason);
    void lineReceived(const QByteArray& utf8Line);
    void upChanged(bool up);
    // One line of the operator log.
    void logged(const QString& line);

private:
    struct SenderState {
        quint64 sequence = 0;
        qint64 lastSeenMs = 0;
    };

    void connectLinks();
    void linkUp();
    void linkLost(const QString& reason);
    void scheduleRetry();
    void takeMessage(const QByteArray& payload);
    void forgetQuietSenders();
    QString where() const;

    const QString m_host;
    const quint16 m_port;
    const QByteArray m_channel;
    const RedisTimings m_timings;
    const QByteArray m_instanceId;
    QString m_ip;
    RedisLink m_publisher;
    RedisLink m_subscriber;
    bool m_started = false;
    bool m_everUp = false;
    bool m_up = false;
    bool m_subscribed = false;
    int m_failedTries = 0;
    qint64 m_downSinceMs = 0;
    quint64 m_unshared = 0;
    qint64 m_lastMalformedLogMs = -1;
    // The last sequence seen from each sender of another instance, keyed "INSTANCE SENDER".
    QHash<QByteArray, SenderState> m_senders;
    QElapsedTimer m_clock;
    QTimer m_retryTimer;
    QTimer m_forgetTimer;
};
