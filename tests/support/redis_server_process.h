#pragma once

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

// A real redis-server (Debian's) on 127.0.0.1 and a free port, started and stopped by a test.
// It keeps nothing on disk.
class RedisServerProcess {
public:
    static constexpr int waitLimitMs = 10000;

    static QString program() { return QStandardPaths::findExecutable(QStringLiteral("redis-server")); }

    RedisServerProcess() = default;
    RedisServerProcess(const RedisServerProcess&) = delete;
    RedisServerProcess& operator=(const RedisServerProcess&) = delete;
    ~RedisServerProcess() { stop(); }

    // Starts on a free port the first time, and on the same port again after stop(), so that
    // clients can come back to it. False, with the output in error(), when it does not serve.
    bool start()
    {
        if (m_port == 0)
            m_port = freePort();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program(), { QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--save"), QString(), QStringLiteral("--appendonly"), QStringLiteral("no"), QStringLiteral("--dir"), m_dir.path(), QStringLiteral("--loglevel"), QStringLiteral("warning") });
        if (!m_process.waitForStarted(waitLimitMs))
            return false;
        return QTest::qWaitFor([this] { return m_process.state() != QProcess::Running || answers(); }, waitLimitMs)
            && m_process.state() == QProcess::Running;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(waitLimitMs))
            m_process.kill();
        m_process.waitForFinished(waitLimitMs);
    }

    quint16 port() const { return m_port; }
    qint64 processId() const { return m_process.processId(); }
    QString error() { return QString::fromLocal8Bit(m_process.readAll()); }

private:
    static quint16 freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    bool answers()
    {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (!probe.waitForConnected(100))
            return false;
        probe.write("PING\r\n");
        return probe.waitForReadyRead(500) && probe.readAll().startsWith("+PONG");
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};
