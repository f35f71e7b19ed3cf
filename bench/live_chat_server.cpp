/*
 * Runs the chat server program as a child process and holds the constructor until its port takes
 * connections, so a game launched afterwards finds it listening. Nothing is thrown: a failed start
 * leaves its reason in m_error, and an empty m_error counts as running. The destructor stops the
 * child.
 */
#include "live_chat_server.h"

#include "platform/chat_settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QTcpSocket>
#include <QThread>

namespace {

constexpr int startTimeoutMs = 10'000;

// A started process may not have bound its port yet, so readiness is judged by a real connection,
// dropped at once.
bool accepting()
{
    QTcpSocket probe;
    probe.connectToHost(LiveChatServer::host(), ChatSettings::port);
    const bool connected = probe.waitForConnected(200);
    probe.abort();
    return connected;
}

}

QString LiveChatServer::host()
{
    return qEnvironmentVariable("TUNNIX_BENCH_CHAT_HOST", QStringLiteral("127.0.0.23"));
}

LiveChatServer::LiveChatServer()
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/tunnix-chat-server");
    if (!QFile::exists(program)) {
        m_error = QStringLiteral("%1 is missing: build the target tunnix-chat-server").arg(program);
        return;
    }
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Keeps the server's output out of the benchmark's report on stdout.
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(program,
        { QStringLiteral("--address"), host(), QStringLiteral("--port"), QString::number(ChatSettings::port) });
    if (!m_process.waitForStarted(startTimeoutMs)) {
        m_error = QStringLiteral("tunnix-chat-server did not start: %1").arg(m_process.errorString());
        return;
    }
    // At most 200 tries (10'000 / 50); time spent probing comes on top.
    for (int waited = 0; waited < startTimeoutMs; waited += 50) {
        if (m_process.state() != QProcess::Running)
            break;
        if (accepting())
            return;
        QThread::msleep(50);
    }
    m_error = QStringLiteral("tunnix-chat-server did not listen on %1 port %2").arg(host()).arg(ChatSettings::port);
}

LiveChatServer::~LiveChatServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks first, kills after five seconds; waiting again reaps the child before m_process is
    // destroyed.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}
