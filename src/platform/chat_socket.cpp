#include "platform/chat_socket.h"

#include "platform/console.h"
#include "websocket/websocket_client.h"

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
{
    start();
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

void ChatSocket::start()
{
    // One message of the largest size is the most the game holds for a peer; reading stops
    // there for a turn of the event loop, so a flood of short lines keeps frames coming.
    m_socket = new WebSocketClient(maxIncomingMessageSize, this);
    connect(m_socket, &WebSocketClient::opened, this, &ChatSocket::handleConnected);
    connect(m_socket, &WebSocketClient::ended, this, &ChatSocket::handleEnded);
    connect(m_socket, &WebSocketClient::textMessageReceived, this, &ChatSocket::messageReceived);
    connect(m_socket, &WebSocketClient::binaryMessageReceived, this,
        [this](const QByteArray& message) { emit messageReceived(binaryTextForm(message)); });
    m_socket->open(m_serverUrl);
}

void ChatSocket::reopen()
{
    if (m_state != State::ended)
        return;
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->deleteLater();
    }
    setState(State::opening);
    start();
}

ChatSocket::SendResult ChatSocket::sendText(const QString& line)
{
    switch (m_state) {
    case State::opening:
        m_heldBack.append(line);
        return SendResult::queued;
    case State::open:
        m_socket->sendText(line);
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
    // Ended is set first, so the end our own close causes is not reported as a failure.
    setState(State::ended);
    // A connection still opening has no WebSocket session to close politely; the client cuts it.
    if (m_socket)
        m_socket->close();
}

void ChatSocket::handleConnected()
{
    if (m_state != State::opening)
        return;
    setState(State::open);
    const QStringList heldBack = std::exchange(m_heldBack, {});
    for (const QString& line : heldBack)
        m_socket->sendText(line);
}

void ChatSocket::handleEnded()
{
    if (m_state == State::ended)
        return;
    const QString error = m_socket->errorString();
    if (m_state == State::opening) {
        end(QStringLiteral("chat - cannot connect to %1: %2")
                .arg(serverText(), error.isEmpty() ? QStringLiteral("connection ended") : error));
        return;
    }
    const QString reason = m_socket->closeReason();
    if (!error.isEmpty())
        end(QStringLiteral("chat - connection to %1: %2").arg(serverText(), error));
    else if (reason.isEmpty())
        end(QStringLiteral("chat - connection to %1 closed").arg(serverText()));
    else
        end(QStringLiteral("chat - connection to %1 closed: %2").arg(serverText(), reason));
}

void ChatSocket::end(const QString& consoleLine)
{
    m_heldBack.clear();
    // The reason comes first, before anything listeners write about the end.
    Console::writeLine(consoleLine);
    setState(State::ended);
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
