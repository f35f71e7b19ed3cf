/*
 * Takes sockets from the gate, wraps each in a ClientConnection and routes its text: logins are
 * answered to the sender, plain lines join a shared batch, and other command lines are dropped.
 * The batch is flushed by a queued call, or earlier when an answer, a closing socket or stop()
 * needs the lines out first. Departures go through removeClient, which only marks the client, and
 * a queued reapRemoved erases it later. A timer pings quiet clients and drops those that do not
 * answer.
 */
#include "chat_server.h"

#include "client_connection.h"
#include "client_gate.h"
#include "free_memory.h"
#include "line_rules.h"
#include "websocket/websocket_frame.h"

#include "fan_out.h"
#include "websocket/client_socket.h"

#include <algorithm>

namespace {

const QString loginPrefix = QStringLiteral("<login:");

// Close codes of the WebSocket protocol the server uses.
constexpr quint16 closeGoingAway = 1001;
constexpr quint16 closePolicyViolated = 1008;
constexpr quint16 closeTooMuchData = 1009;

// How often the liveness check walks the clients: often enough that a ping goes out and a
// dead peer is found close to the configured times, rarely enough to cost nothing.
std::chrono::milliseconds livenessPeriod(const ServerLimits& limits)
{
    // A quarter of the shorter time, kept between 10 ms and 1 s: with a ping interval of 30 s and
    // a timeout of 2 s the check runs every 500 ms, and with a timeout of 10 s it stays at 1 s.
    const auto shortest = std::min(limits.pingInterval, limits.pingTimeout);
    return std::clamp(shortest / 4, std::chrono::milliseconds(10), std::chrono::milliseconds(1000));
}

} // namespace

ChatServer::ChatServer(const ServerLimits& limits, QObject* parent)
    : QObject(parent)
    , m_limits(limits)
    , m_gate(new ClientGate(limits.maxConnections, limits.maxLineBytes, this))
{
    // The clock must run before the first client arrives, because every time kept per client is
    // read from it.
    m_clock.start();
    connect(m_gate, &ClientGate::arrived, this, &ChatServer::admit);
    connect(m_gate, &ClientGate::refused, this, &ChatServer::log);
    m_livenessTimer.setInterval(livenessPeriod(m_limits));
    connect(&m_livenessTimer, &QTimer::timeout, this, &ChatServer::checkLiveness);
    m_livenessTimer.start();
}

ChatServer::~ChatServer()
{
    // Each peer sees a clean close; nothing its socket reports afterwards reaches this object.
    for (const auto& client : m_clients) {
        if (!client->removed) {
            client->socket->disconnect(this);
            client->socket->close(closeGoingAway, QStringLiteral("server stopped"));
        }
    }
}

int ChatServer::stop()
{
    // The order matters: newcomers are shut out first, then lines still in the batch are handed to
    // the sockets, and only then do the closes follow them.
    m_gate->close();
    flushBatch();
    int closed = 0;
    for (const auto& client : m_clients) {
        // Clients already on their way out are neither closed twice nor counted.
        if (client->removed || client->isClosing())
            continue;
        client->close(closeGoingAway, QStringLiteral("server stopping"), QStringLiteral("server stopping"));
        ++closed;
    }
    return closed;
}

bool ChatServer::listen(const QHostAddress& address, quint16 port)
{
    return m_gate->listen(address, port);
}

QString ChatServer::errorString() const
{
    return m_gate->errorString();
}

quint16 ChatServer::port() const
{
    return m_gate->port();
}

QUrl ChatServer::url() const
{
    QUrl url;
    url.setScheme(QStringLiteral("ws"));
    url.setHost(m_gate->address().toString());
    url.setPort(m_gate->port());
    return url;
}

// A name is not checked against those of other clients, so two clients may share one, and it is
// then listed twice.
QStringList ChatServer::nicknames() const
{
    QStringList names;
    for (const auto& client : m_clients) {
        if (!client->removed && !client->nickname.isNull())
            names.append(client->nickname);
    }
    names.sort();
    return names;
}

void ChatServer::deliverFromElsewhere(const QByteArray& utf8Line)
{
    if (m_limits.logContents)
        log(QStringLiteral("line from another instance: %1").arg(LineRules::visibleText(QString::fromUtf8(utf8Line))));
    // Unlike relay(), this emits no lineRelayed, so a line from another instance is not passed on
    // again and cannot circle between instances.
    queueForAll(textFrame(utf8Line));
}

void ChatServer::admit(ClientSocket* socket)
{
    // The server becomes the socket's parent, so a socket still present at the end is deleted with
    // it.
    socket->setParent(this);
    // A client being closed keeps its place until its socket has disconnected. With a limit of
    // 100, a newcomer is refused while 100 are counted, even if some of those are closing.
    if (m_liveCount >= m_limits.maxConnections)
        refuseFull(socket);
    else
        addClient(socket);
}

void ChatServer::refuseFull(ClientSocket* socket)
{
    // A refused socket never enters m_clients or the count, so it has to delete itself once
    // disconnected.
    log(QStringLiteral("refuse connection from %1: %2 connected (limit)").arg(socket->peerText()).arg(m_liveCount));
    socket->sendText(LineRules::serverFullRefusal(m_limits.maxConnections));
    socket->close(closePolicyViolated, QStringLiteral("server full"));
    connect(socket, &ClientSocket::disconnected, socket, &QObject::deleteLater);
}

void ChatServer::addClient(ClientSocket* socket)
{
    const qint64 now = nowMs();
    // Each client lives on the heap, so the pointer captured by the handlers below stays valid
    // when the vector grows and moves its elements. Ids start at 1 and are not reused.
    auto owned = std::make_unique<ClientConnection>(
        ++m_nextClientId, socket, TokenBucket(m_limits.linesPerSecond, m_limits.lineBurst, now), now);
    ClientConnection* client = owned.get();
    m_clients.push_back(std::move(owned));
    ++m_liveCount;

    // The client outlives these connections: removeClient() cuts them before it goes.
    connect(socket, &ClientSocket::textMessageReceived, this,
        [this, client](const QString& message) { handleText(*client, message); });
    // Binary messages are ignored as content and take nothing from the line allowance; they only
    // prove that the peer is alive. A pingSentMs of -1 means no ping is waiting for an answer.
    connect(socket, &ClientSocket::binaryMessageReceived, this, [this, client] {
        client->lastHeardMs = nowMs();
        client->pingSentMs = -1;
    });
    connect(socket, &ClientSocket::pong, this, [this, client] {
        client->lastHeardMs = nowMs();
        client->pingSentMs = -1;
    });
    // Lines the client completed before its close or its fault reach everyone, itself included,
    // before its connection closes.
    connect(socket, &ClientSocket::closing, this, &ChatServer::flushBatch);
    connect(socket, &ClientSocket::disconnected, this, [this, client] { removeClient(*client); });
    log(QStringLiteral("connect #%1 from %2 (%3 connected)").arg(client->id).arg(client->peer).arg(m_liveCount));
    emit clientCountChanged(m_liveCount);
}

void ChatServer::removeClient(ClientConnection& client)
{
    // Makes a second call harmless, so the count drops once per client.
    if (client.removed)
        return;
    client.removed = true;
    --m_liveCount;
    // The handlers hold a raw pointer to the client, which is erased before long, so they are cut
    // before the socket's delayed deletion.
    client.socket->disconnect(this);
    client.socket->deleteLater();

    // A reason recorded by the server itself wins. Otherwise the socket is asked, from the most
    // specific cause to the least: too much data, a failure it describes, an ordinary close, then
    // a network error.
    QString why = client.dropReason();
    if (why.isEmpty()) {
        const quint16 code = client.socket->closeCode();
        const auto error = client.socket->error();
        if (code == closeTooMuchData)
            why = QStringLiteral("dropped: a line over %1 bytes").arg(m_limits.maxLineBytes);
        else if (!client.socket->failure().isEmpty())
            why = QStringLiteral("dropped: %1").arg(client.socket->failure());
        else if (error == QAbstractSocket::UnknownSocketError || error == QAbstractSocket::RemoteHostClosedError)
            why = QStringLiteral("closed by the client, code %1").arg(int(code));
        else
            why = QStringLiteral("connection lost: %1").arg(client.socket->errorString());
    }
    log(QStringLiteral("disconnect #%1 (%2) after %3 s, %4 lines (%5 connected)")
            .arg(client.id)
            .arg(why)
            .arg((nowMs() - client.connectedMs) / 1000)
            .arg(client.linesRelayed)
            .arg(m_liveCount));
    // One queued call is enough for all clients that leave before it runs. Erasing right here
    // could invalidate a loop over m_clients that led to this call.
    if (!m_reapQueued) {
        m_reapQueued = true;
        QMetaObject::invokeMethod(this, &ChatServer::reapRemoved, Qt::QueuedConnection);
    }
    emit clientCountChanged(m_liveCount);
}

void ChatServer::reapRemoved()
{
    m_reapQueued = false;
    const size_t before = m_clients.size();
    std::erase_if(m_clients, [](const auto& client) { return client->removed; });
    m_removedSinceTrim += int(before - m_clients.size());
}

void ChatServer::handleText(ClientConnection& client, const QString& message)
{
    // Text that still arrives after the server began closing the client is neither relayed nor
    // answered.
    if (client.isClosing())
        return;
    const qint64 now = nowMs();
    // Noted before the rate check, so even a refused line counts as a sign of life.
    client.lastHeardMs = now;
    client.pingSentMs = -1;
    // Every text message costs a token, logins and ignored command lines included.
    if (!client.bucket.take(now)) {
        ++client.linesOverRate;
        refuseOverRate(client, now);
        return;
    }
    // The login test comes first because a login also starts with "<" and would otherwise be
    // dropped as a command line. Any other command line falls through without an answer.
    if (message.startsWith(loginPrefix))
        handleLogin(client, message);
    else if (!LineRules::isCommandLine(message))
        relay(client, message);
}

void ChatServer::handleLogin(ClientConnection& client, const QString& message)
{
    // Only the ends are trimmed: "<login: Ann Lee " registers "Ann Lee" and is answered with
    // ">login:Ann Lee".
    const QString nickname = message.mid(loginPrefix.size()).trimmed();
    // The refusal is a plain line, so the client lists it and keeps its old name.
    if (const std::optional<QString> refusal = LineRules::nicknameRefusal(nickname)) {
        log(QStringLiteral("refuse #%1 login: %2").arg(client.id).arg(*refusal));
        sendTo(client, *refusal);
        return;
    }
    client.nickname = nickname;
    log(m_limits.logContents
            ? QStringLiteral("login #%1 as %2").arg(client.id).arg(LineRules::visibleText(nickname))
            : QStringLiteral("login #%1").arg(client.id));
    sendTo(client, QStringLiteral(">login:") + nickname);
}

void ChatServer::refuseOverRate(ClientConnection& client, qint64 nowMs)
{
    // One answer a second at most: a flood must not turn into a flood of answers.
    if (client.lastRefusalMs >= 0 && nowMs - client.lastRefusalMs < 1000)
        return;
    // After an answer at 5000 ms, a refusal at 5999 stays silent and one at 6000 is answered. The
    // silent ones are still counted in linesOverRate, so the next log line includes them.
    client.lastRefusalMs = nowMs;
    log(QStringLiteral("refuse #%1 lines: over %2 a second, %3 dropped so far")
            .arg(client.id)
            .arg(m_limits.linesPerSecond)
            .arg(client.linesOverRate));
    sendTo(client, LineRules::overRateRefusal(m_limits.linesPerSecond));
}

void ChatServer::relay(ClientConnection& client, const QString& message)
{
    // Converted once, for both the frame and the signal. The count is raised before the signal
    // goes out, since it serves as the line's sequence number.
    const QByteArray utf8 = message.toUtf8();
    ++client.linesRelayed;
    if (m_limits.logContents)
        log(QStringLiteral("line #%1: %2").arg(client.id).arg(LineRules::visibleText(message)));
    queueForAll(textFrame(utf8));
    emit lineRelayed(client.id, client.linesRelayed, utf8);
}

void ChatServer::queueForAll(const QByteArray& frame)
{
    m_batch.append(frame);
    // Only the first frame schedules a flush; later ones join the batch. Three lines handled in
    // one pass therefore lead to a single send per client.
    if (!m_flushQueued) {
        m_flushQueued = true;
        QMetaObject::invokeMethod(this, &ChatServer::flushBatch, Qt::QueuedConnection);
    }
}

void ChatServer::flushBatch()
{
    // Also called directly, ahead of the queued call. That call then finds an empty batch and
    // returns, or sends whatever has gathered since.
    m_flushQueued = false;
    if (m_batch.isEmpty())
        return;
    // One buffer for everyone: a socket keeps a reference to a large one instead of a copy.
    const QByteArray batch = std::exchange(m_batch, QByteArray());
    // The raw pointers are good for one batch only, because sockets may be deleted between
    // batches. The list is therefore rebuilt from the clients still open.
    m_fanOutTargets.clear();
    for (const auto& client : m_clients) {
        if (client->removed || client->isClosing())
            continue;
        // The backlog is measured before this batch is added, so a client exactly at the limit
        // still gets it and may end up above the limit until the next flush.
        if (client->unsentBytes() > m_limits.maxUnsentBytes)
            dropSlowReader(*client);
        else
            m_fanOutTargets.push_back(client->socket);
    }
    fanOut(batch, m_fanOutTargets);
}

void ChatServer::sendTo(ClientConnection& client, const QString& line)
{
    // Whatever was relayed before this answer reaches the client before it.
    flushBatch();
    // The answer goes into this client's own queue instead of the batch, so nobody else receives
    // it.
    if (!client.queue(textFrame(line.toUtf8()), m_limits.maxUnsentBytes))
        dropSlowReader(client);
}

void ChatServer::dropSlowReader(ClientConnection& client)
{
    // This only starts the close. The client stays in the list, skipped by later batches, until
    // its socket disconnects and removeClient runs.
    client.close(closePolicyViolated,
        QStringLiteral("dropped: %1 bytes unsent (limit %2)").arg(client.unsentBytes()).arg(m_limits.maxUnsentBytes),
        QStringLiteral("too much unsent data: the client is not reading"));
}

void ChatServer::checkLiveness()
{
    // Once a crowd has left, its memory goes back to the system (at most once a check).
    constexpr int crowd = 64;
    // reapRemoved does the counting, so only clients already erased are included. Fewer than 64
    // carry over to later checks.
    if (m_removedSinceTrim >= crowd) {
        m_removedSinceTrim = 0;
        returnFreeMemoryToSystem();
    }
    const qint64 now = nowMs();
    const qint64 interval = m_limits.pingInterval.count();
    const qint64 timeout = m_limits.pingTimeout.count();
    for (const auto& client : m_clients) {
        if (client->removed || client->isClosing())
            continue;
        // While a ping is out no second one is sent, and anything heard resets pingSentMs. With an
        // interval of 30 s and a timeout of 10 s, a client last heard at 0 is pinged at the first
        // check from 30 s on, and dropped at the first check at least 10 s after that ping.
        if (client->pingSentMs >= 0) {
            if (now - client->pingSentMs >= timeout)
                client->abort(QStringLiteral("dropped: no answer to a ping within %1 ms").arg(timeout));
        } else if (now - client->lastHeardMs >= interval) {
            client->pingSentMs = now;
            client->socket->ping();
        }
    }
}
