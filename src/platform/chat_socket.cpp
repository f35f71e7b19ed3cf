#include "platform/chat_socket.h"

#include "platform/console.h"

#include <QWebSocket>

#include <utility>

QString binaryTextForm(const QByteArray& bytes)
{
    QStringList values;
    values.reserve(bytes.size());
    for (const char byte : bytes)
        values.append(QString::number(static_cast<unsigned char>(byte)));
    return u'[' + values.join(QStringLiteral(", ")) + u']';
}

ChatSocket::ChatSocket(const QUrl& serverUrl, QObject* parent)
    : QObject(parent)
    , m_serverUrl(serverUrl)
    , m_socket(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this))
{
    m_socket->setMaxAllowedIncomingMessageSize(maxIncomingMessageSize);
    m_socket->setMaxAllowedIncomingFrameSize(maxIncomingMessageSize);
    // A socket hands over everything that has arrived in one go, and after a flood of short
    // lines that holds the game for a long time. Reading at most one message of the largest
    // size (and a little more) per turn of the event loop keeps frames coming; it cannot be
    // less, as a message is only handed on once it is wholly in the buffer.
    m_socket->setReadBufferSize(maxIncomingMessageSize + 64 * 1024);
    connect(m_socket, &QWebSocket::connected, this, &ChatSocket::handleConnected);
    connect(m_socket, &QWebSocket::disconnected, this, &ChatSocket::handleDisconnected);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    connect(m_socket, &QWebSocket::errorOccurred, this, &ChatSocket::handleError);
#else
    connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
        &ChatSocket::handleError);
#endif
    connect(m_socket, &QWebSocket::textMessageReceived, this, &ChatSocket::messageReceived);
    connect(m_socket, &QWebSocket::binaryMessageReceived, this,
        [this](const QByteArray& message) { emit messageReceived(binaryTextForm(message)); });
    m_socket->open(m_serverUrl);
}

ChatSocket::~ChatSocket()
{
    // Nothing the socket reports while it is torn down may reach this half-destroyed object,
    // and listeners are not told about a state change of an object that is going away.
    if (m_socket)
        m_socket->disconnect(this);
    blockSignals(true);
    close();
}

ChatSocket::SendResult ChatSocket::sendText(const QString& line)
{
    switch (m_state) {
    case State::opening:
        m_heldBack.append(line);
        return SendResult::queued;
    case State::open:
        m_socket->sendTextMessage(line);
        return SendResult::sent;
    case State::ended:
        break;
    }
    return SendResult::notConnected;
}

void ChatSocket::close()
{
    if (m_state == State::ended)
        return;
    m_heldBack.clear();
    const bool wasOpen = m_state == State::open;
    // Ended is set first, so the disconnect our own close causes is not reported as a failure.
    setState(State::ended);
    if (!m_socket)
        return;
    // A connection still opening has no WebSocket session to close politely, only a socket.
    if (wasOpen)
        m_socket->close();
    else
        m_socket->abort();
}

void ChatSocket::reopen()
{
    if (m_state != State::ended || !m_socket)
        return;
    setState(State::opening);
    m_socket->open(m_serverUrl);
}

void ChatSocket::handleConnected()
{
    if (m_state != State::opening)
        return;
    setState(State::open);
    const QStringList heldBack = std::exchange(m_heldBack, {});
    for (const QString& line : heldBack)
        m_socket->sendTextMessage(line);
}

void ChatSocket::handleDisconnected()
{
    if (m_state == State::ended)
        return;
    // A refused or unreachable connection reports "disconnected" before "error", but the reason
    // is already known, so it is printed here and the later error signal is ignored.
    if (m_state == State::opening) {
        const QString reason = m_socket->errorString();
        end(QStringLiteral("chat - cannot connect to %1: %2")
                .arg(serverText(), reason.isEmpty() ? QStringLiteral("connection ended") : reason));
        return;
    }
    const QString reason = m_socket->closeReason();
    if (reason.isEmpty())
        end(QStringLiteral("chat - connection to %1 closed").arg(serverText()));
    else
        end(QStringLiteral("chat - connection to %1 closed: %2").arg(serverText(), reason));
}

void ChatSocket::handleError(QAbstractSocket::SocketError)
{
    if (m_state == State::ended)
        return;
    const QString format = m_state == State::opening
        ? QStringLiteral("chat - cannot connect to %1: %2")
        : QStringLiteral("chat - connection to %1: %2");
    end(format.arg(serverText(), m_socket->errorString()));
}

void ChatSocket::end(const QString& consoleLine)
{
    m_heldBack.clear();
    // The reason comes first, before anything listeners write about the end.
    Console::writeLine(consoleLine);
    setState(State::ended);
    // A failed connection may leave the socket half open; abort() releases it without waiting.
    m_socket->abort();
}

void ChatSocket::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

QString ChatSocket::serverText() const
{
    return m_serverUrl.toString(QUrl::RemoveUserInfo);
}
