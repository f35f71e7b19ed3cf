#pragma once

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPair>
#include <QString>

class QTcpSocket;
class QWebSocket;
class QWebSocketServer;
class TcpListener;

// Where clients come in: it listens, takes each TCP connection through the WebSocket
// handshake, and hands over the WebSocket together with the TCP socket under it, which the
// server writes its framed lines to. Handshakes under way are bounded, and ones that never end
// are closed by the handshake timeout.
class ClientGate : public QObject {
    Q_OBJECT

public:
    ClientGate(int maxHandshakes, QObject* parent = nullptr);

    bool listen(const QHostAddress& address, quint16 port);
    QString errorString() const;
    QHostAddress address() const;
    quint16 port() const;

signals:
    // A client has completed its handshake. The receiver becomes the WebSocket's Qt parent; the
    // TCP socket stays a child of the gate's listener.
    void arrived(QWebSocket* socket, QTcpSocket* tcp);
    void refused(const QString& why);

private:
    using PeerKey = QPair<QHostAddress, quint16>;

    void takeTcpConnections();
    void takeWebSockets();

    const int m_maxHandshakes;
    TcpListener* m_listener;
    QWebSocketServer* m_handshakes;
    // TCP sockets whose handshake is under way, by peer, so the WebSocket that comes out of it
    // can be matched to the socket under it.
    QHash<PeerKey, QTcpSocket*> m_handshaking;
};
