#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

class ClientSocket;
class TcpListener;

// Where clients come in: it listens, takes each TCP connection through the WebSocket opening
// handshake, and hands over the connections that complete it. Handshakes under way are
// bounded, and one that does not complete in time is cut.
class ClientGate : public QObject {
    Q_OBJECT

public:
    // How long a client has for its upgrade request.
    static constexpr int handshakeTimeoutMs = 10000;

    ClientGate(int maxHandshakes, qint64 maxMessageBytes, QObject* parent = nullptr);

    bool listen(const QHostAddress& address, quint16 port);
    QString errorString() const;
    QHostAddress address() const;
    quint16 port() const;
    // Stops listening, so a newcomer's connection is refused, and cuts handshakes under way.
    void close();

signals:
    // A client has completed its handshake. The receiver becomes the socket's Qt parent.
    void arrived(ClientSocket* socket);
    void refused(const QString& why);

private:
    void takeTcpConnections();
    void admit(ClientSocket* socket);
    void cutSlowHandshakes();

    const int m_maxHandshakes;
    const qint64 m_maxMessageBytes;
    TcpListener* m_listener;
    // Sockets whose handshake is under way, with the time each came in.
    QHash<ClientSocket*, qint64> m_handshaking;
    QElapsedTimer m_clock;
    QTimer m_handshakeTimer;
};
