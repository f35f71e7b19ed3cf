#pragma once

#include "websocket/client_socket.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

// A bare WebSocket server on 127.0.0.1 with a free port, standing in for the chat server so the
// client side can be tested against real network traffic. It speaks through the project's own
// server side of the protocol (ClientSocket), which builds on every platform the game does. It
// records every text message it receives and lets the test talk to, close or drop each
// accepted connection.
class LoopbackServer {
public:
    // Far above anything a test sends, so the server never refuses a test's message.
    static constexpr qint64 maxMessageBytes = qint64(64) << 20;

    LoopbackServer();

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    QUrl url() const;
    bool isListening() const { return m_server.isListening(); }

    // Connections whose opening handshake is done, in order of arrival; an entry becomes null
    // once the peer is gone.
    const QList<QPointer<ClientSocket>>& peers() const { return m_peers; }
    int disconnectedCount() const { return m_disconnectedCount; }
    // Text messages from all peers in order of arrival.
    const QStringList& received() const { return m_received; }

    // Waits (running the event loop) until the given number of peers have connected.
    bool waitForPeers(int count);

    // The server goes away as a crashed one does: it stops listening and drops every peer
    // without a closing handshake. Its address stays the same.
    void stop();
    // Listens again on the same port; false when that port cannot be had.
    bool start();

private:
    void acceptPending();

    // The server is declared last so it goes first: its peers may still report while it is
    // torn down, and what they report lands in the members above.
    QList<QPointer<ClientSocket>> m_peers;
    QStringList m_received;
    int m_disconnectedCount = 0;
    quint16 m_port = 0;
    QTcpServer m_server;
};

// A binary message from the server's side; the chat server itself never sends one.
void sendBinary(ClientSocket& peer, const QByteArray& bytes);
