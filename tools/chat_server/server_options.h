#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <variant>

// What the chat server was asked to do on its command line.
struct ServerOptions {
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 1974; // The port every copy of the game looks for.
    // Set when --help was given: the caller prints it and stops.
    QString helpText;
};

// Reads "--address A --port P" (both optional). Anything unusable gives a message naming the
// option and the value instead, so the server never listens somewhere other than was asked.
std::variant<ServerOptions, QString> readServerOptions(const QStringList& arguments);
