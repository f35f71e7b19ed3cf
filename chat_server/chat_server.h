#pragma once

#include "server_limits.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <vector>

class ClientConnection;
class ClientGate;
class ClientSocket;

// The chat server. It relays plain chat lines to every connected client (the sender too,
// because a client shows only what the server sends back) and answers "<login:NAME" with
// ">login:NAME" to that client alone (NAME trimmed). A name that is empty or starts with "<" or
// ">" is refused with a plain line to that client alone, and its old name stays. Lines starting
// with "<" or ">" are never relayed: a relayed login would make every client answer it, and a
// relayed ">login:" would rename them.
//
// It runs on one thread and one event loop. Each relayed line is framed once; the lines of one
// pass of the event loop go out together, the same bytes to every client. A client that stops
// reading is dropped once its backlog passes the limit, one that sends too fast has the excess
// refused, and one that stops answering pings is dropped (ServerLimits).
class ChatServer : public QObject {
    Q_OBJECT

public:
    static constexpr quint16 defaultPort = 1974;

    explicit ChatServer(const ServerLimits& limits = {}, QObject* parent = nullptr);
    ~ChatServer() override;

    // Port 0 picks a free port; port() tells which one afterwards.
    bool listen(const QHostAddress& address, quint16 port);
    QString errorString() const;
    quint16 port() const;
    // ws://ADDRESS:PORT for the address and port actually in use.
    QUrl url() const;
    const ServerLimits& limits() const { return m_limits; }

    int clientCount() const { return m_liveCount; }
    // Nicknames registered with "<login:" by clients still connected, sorted.
    QStringList nicknames() const;

    // Stops for good: no newcomer is taken, and every client is sent a close with "going away"
    // after the lines still queued for it. Returns how many clients were closed; clientCount()
    // falls to 0 as they go.
    int stop();

    // Delivers a line that a client of another instance sent to every client of this one.
    void deliverFromElsewhere(const QByteArray& utf8Line);

signals:
    void clientCountChanged(int count);
    // One line of the operator log: connects, logins, refusals, disconnects (and line texts
    // when the limits ask for contents).
    void logged(const QString& line);
    // A client of this instance sent a plain line, already delivered here; `sequence` counts
    // that client's lines from 1, so other instances can keep each sender's order.
    void lineRelayed(quint64 senderId, quint64 sequence, const QByteArray& utf8Line);

private:
    void admit(ClientSocket* socket);
    void refuseFull(ClientSocket* socket);
    void addClient(ClientSocket* socket);
    void removeClient(ClientConnection& client);
    void reapRemoved();
    void handleText(ClientConnection& client, const QString& message);
    void handleLogin(ClientConnection& client, const QString& message);
    void refuseOverRate(ClientConnection& client, qint64 nowMs);
    void relay(ClientConnection& client, const QString& message);
    void queueForAll(const QByteArray& frame);
    void flushBatch();
    void sendTo(ClientConnection& client, const QString& line);
    void dropSlowReader(ClientConnection& client);
    void checkLiveness();
    qint64 nowMs() const { return m_clock.elapsed(); }
    void log(const QString& line) { emit logged(line); }

    const ServerLimits m_limits;
    QElapsedTimer m_clock;
    ClientGate* m_gate;
    // Clients in order of arrival. A client that leaves is only marked at first and erased on
    // the next pass of the event loop, so no walk over the list ever sees it change.
    std::vector<std::unique_ptr<ClientConnection>> m_clients;
    int m_liveCount = 0;
    bool m_reapQueued = false;
    // Clients gone since their memory was last handed back to the system.
    int m_removedSinceTrim = 0;
    quint64 m_nextClientId = 0;
    // Frames of the lines relayed during this pass of the event loop, sent together after it.
    QByteArray m_batch;
    bool m_flushQueued = false;
    // The sockets a batch goes to, kept between batches so a crowd costs no new list each time.
    std::vector<ClientSocket*> m_fanOutTargets;
    QTimer m_livenessTimer;
};
