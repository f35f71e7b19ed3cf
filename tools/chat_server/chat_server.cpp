#include "chat_server.h"

#include <QWebSocket>
#include <QWebSocketServer>

#include <optional>

namespace {

const QString loginPrefix = QStringLiteral("<login:");

bool isCommandLine(const QString& message)
{
    return message.startsWith(u'<') || message.startsWith(u'>');
}

// Why a nickname cannot be taken, or nothing when it can. Every line of a user goes out as
// "NAME : text", so a name starting with "<" or ">" would turn each of them into a command line
// that is never relayed, and an empty name would leave the others guessing who speaks.
std::optional<QString> nicknameRefusal(const QString& nickname)
{
    if (nickname.isEmpty())
        return QStringLiteral("로그인 거부: 닉네임이 비어 있습니다");
    if (isCommandLine(nickname))
        return QStringLiteral("로그인 거부: 닉네임은 < 또는 >로 시작할 수 없습니다");
    return std::nullopt;
}

} // namespace

ChatServer::ChatServer(QObject* parent)
    : QObject(parent)
    , m_server(new QWebSocketServer(QStringLiteral("tunnix-chat-server"),
          QWebSocketServer::NonSecureMode, this))
{
    connect(m_server, &QWebSocketServer::newConnection, this, &ChatServer::acceptPendingConnections);
}

ChatServer::~ChatServer()
{
    // Clients are children of the server object; closing first lets each peer see a clean close.
    for (const QPointer<QWebSocket>& client : std::as_const(m_clients)) {
        if (client) {
            client->disconnect(this);
            client->close();
        }
    }
}

bool ChatServer::listen(const QHostAddress& address, quint16 port)
{
    return m_server->listen(address, port);
}

QString ChatServer::errorString() const
{
    return m_server->errorString();
}

quint16 ChatServer::port() const
{
    return m_server->serverPort();
}

QUrl ChatServer::url() const
{
    QUrl url;
    url.setScheme(QStringLiteral("ws"));
    url.setHost(m_server->serverAddress().toString());
    url.setPort(m_server->serverPort());
    return url;
}

QStringList ChatServer::nicknames() const
{
    QStringList names = m_nicknames.values();
    names.sort();
    return names;
}

void ChatServer::acceptPendingConnections()
{
    while (QWebSocket* client = m_server->nextPendingConnection()) {
        client->setParent(this);
        client->setMaxAllowedIncomingMessageSize(maxIncomingMessageSize);
        client->setMaxAllowedIncomingFrameSize(maxIncomingMessageSize);
        connect(client, &QWebSocket::textMessageReceived, this,
            [this, client](const QString& message) { handleTextMessage(client, message); });
        connect(client, &QWebSocket::disconnected, this, [this, client] { removeClient(client); });
        m_clients.append(client);
        emit clientCountChanged(clientCount());
    }
}

void ChatServer::handleTextMessage(QWebSocket* client, const QString& message)
{
    if (message.startsWith(loginPrefix)) {
        const QString nickname = message.mid(loginPrefix.size()).trimmed();
        // The refusal is a plain line, so the client lists it and keeps its old name.
        if (const std::optional<QString> refusal = nicknameRefusal(nickname)) {
            client->sendTextMessage(*refusal);
            return;
        }
        m_nicknames.insert(client, nickname);
        client->sendTextMessage(QStringLiteral(">login:") + nickname);
        return;
    }
    if (isCommandLine(message))
        return;
    // A failed write may drop a client at once, so the loop walks over a copy of the list.
    const QList<QPointer<QWebSocket>> receivers = m_clients;
    for (const QPointer<QWebSocket>& receiver : receivers) {
        if (receiver && receiver->state() == QAbstractSocket::ConnectedState)
            receiver->sendTextMessage(message);
    }
}

void ChatServer::removeClient(QWebSocket* client)
{
    if (!m_clients.removeOne(client))
        return;
    m_nicknames.remove(client);
    client->deleteLater();
    emit clientCountChanged(clientCount());
}
