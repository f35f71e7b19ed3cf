#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QUrl>

// A chat server address on 127.0.0.1 where nobody listens, so the main screen's connection fails
// the way it does without a chat server: quickly, and without leaving the machine.
inline QUrl closedChatServer()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port));
}
