#pragma once

#include <QThread>
#include <QUrl>
#include <atomic>

class QWebSocket;
class QWebSocketServer;

// A WebSocket server on 127.0.0.1 (free port) in a thread of its own, so that writing a burst of
// lines costs the game's thread nothing: what the benchmark sees on the game's side is only what
// the game itself does with the lines.
class BurstServer {
public:
    BurstServer();
    ~BurstServer();
    BurstServer(const BurstServer&) = delete;
    BurstServer& operator=(const BurstServer&) = delete;

    QUrl url() const;
    bool hasPeer() const { return m_hasPeer; }
    // Sends lines 0 to count - 1 to the connected peer, in order, as fast as the socket takes them.
    void sendBurst(int count);

    // The text of burst line number index: distinct for every line, so order and losses show.
    static QString line(int index);

private:
    QThread m_thread;
    QObject* m_context = nullptr;
    QWebSocketServer* m_server = nullptr;
    QWebSocket* m_peer = nullptr;
    quint16 m_port = 0;
    std::atomic<bool> m_hasPeer { false };
};
