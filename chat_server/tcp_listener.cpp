/*
 * Wraps each accepted descriptor in a configured QTcpSocket and queues it as a pending connection.
 */
#include "tcp_listener.h"

#include <QTcpSocket>

#include <memory>

TcpListener::TcpListener(QObject* parent)
    : QTcpServer(parent)
{
    setListenBacklogSize(backlog);
}

void TcpListener::incomingConnection(qintptr socketDescriptor)
{
    auto socket = std::make_unique<QTcpSocket>();
    // On failure the unique_ptr deletes the socket and nothing is queued.
    if (!socket->setSocketDescriptor(socketDescriptor, QAbstractSocket::ConnectedState,
            QIODevice::ReadWrite))
        return;
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->setParent(this);
    addPendingConnection(socket.release());
}
