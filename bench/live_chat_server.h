#pragma once

#include <QProcess>
#include <QString>

// The project's own chat server (tunnix-chat-server, built beside the benchmark) listening on a
// loopback address of the benchmark's own at the game's chat port, so that the game started
// with TUNNIX_CHAT_HOST set to host() connects and stays connected, as on a player's machine.
// The address is not 127.0.0.1, so a developer's own server on the usual address is never met;
// TUNNIX_BENCH_CHAT_HOST gives another loopback address, for two benchmarks run side by side.
class LiveChatServer {
public:
    LiveChatServer();
    ~LiveChatServer();
    LiveChatServer(const LiveChatServer&) = delete;
    LiveChatServer& operator=(const LiveChatServer&) = delete;

    bool isRunning() const { return m_error.isEmpty(); }
    // Why the server is not running.
    const QString& error() const { return m_error; }
    static QString host();

private:
    QProcess m_process;
    QString m_error;
};
