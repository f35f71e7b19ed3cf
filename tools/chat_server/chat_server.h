#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

class QWebSocket;
class QWebSocketServer;

// The local chat server. It relays plain chat lines to every connected client (the sender too,
// because a client shows only what the server sends back) and answers "<login:NAME" with
// ">login:NAME" to that client alone (NAME trimmed). A name that is empty or starts with "<" or
// ">" is refused with a plain line to that client alone, and its old name stays. Lines starting with "<" or ">" are never relayed: a
// relayed login would make every client answer it, and a relayed ">login:" would rename them.
class ChatServer : public QObject {
    Q_OBJECT

public:
    static constexpr quint16 defaultPort = 1974;
    // Larger messages end the sender's connection instead of being held in memory.
    static constexpr qint64 maxIncomingMessageSize = 1024 * 1024;

    explicit ChatServer(QObject* parent = nullptr);
    ~ChatServer() override;

    // Port 0 picks a free port; port() tells which one afterwards.
    bool listen(const QHostAddress& address, quint16 port);
    QString errorString() const;
    quint16 port() const;
    // ws://ADDRESS:PORT for the address and port actually in use.
    QUrl url() const;

    int clientCount() const { return int(m_clients.size()); }
    // Nicknames registered with "<login:" by clients still connected, sorted.
    QStringList nicknames() const;

signals:
    void clientCountChanged(int count);

private:
    void acceptPendingConnections();
    void handleTextMessage(QWebSocket* client, const QString& message);
    void removeClient(QWebSocket* client);

    QWebSocketServer* m_server;
    QList<QPointer<QWebSocket>> m_clients;
    QHash<const QWebSocket*, QString> m_nicknames;
};
