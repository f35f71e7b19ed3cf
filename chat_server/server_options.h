#pragma once

#include "server_limits.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// Where the Redis server that joins several chat server instances listens.
struct RedisAddress {
    QString host;
    quint16 port = 6379;
};

// What the chat server was asked to do on its command line.
struct ServerOptions {
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 1974; // The port every copy of the game looks for.
    ServerLimits limits;
    // Without it the server is one process on its own.
    std::optional<RedisAddress> redis;
    QString redisChannel = QStringLiteral("tunnix:chat");
    // Set when --help was given: the caller prints it and stops.
    QString helpText;
};

// Reads the command line ("--help" lists every option). Anything unusable gives a message
// naming the option and the value instead, so the server never runs other than was asked.
std::variant<ServerOptions, QString> readServerOptions(const QStringList& arguments);
