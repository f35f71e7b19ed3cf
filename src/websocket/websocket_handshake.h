#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The opening handshake of a WebSocket connection, as a server answers it: the client's HTTP
// upgrade request is read from the bytes received so far, and either the "101 Switching
// Protocols" reply or a plain HTTP refusal is made for it.
struct WebSocketHandshake {
    enum class Outcome { incomplete,
        accepted,
        refused };

    // The longest request a client may send before its headers end.
    static constexpr qsizetype maxRequestBytes = 8192;

    Outcome outcome = Outcome::incomplete;
    // What to send back: the upgrade, or the refusal.
    QByteArray reply;
    // How many of the bytes belong to the request; the rest are the client's first frames.
    qsizetype requestBytes = 0;
    // Why a request was refused, for the operator log.
    QString refusal;

    static WebSocketHandshake read(QByteArrayView received);
};
