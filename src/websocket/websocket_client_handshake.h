#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>

// The opening handshake of a WebSocket connection, as a client makes it: the HTTP upgrade
// request with a fresh key, and the server's answer read from the bytes received so far and
// checked against that key.
struct WebSocketClientHandshake {
    enum class Outcome { incomplete,
        accepted,
        refused };

    // The longest answer a server may send before its headers end.
    static constexpr qsizetype maxResponseBytes = 8192;

    Outcome outcome = Outcome::incomplete;
    // How many of the bytes belong to the answer; the rest are the server's first frames.
    qsizetype responseBytes = 0;
    // Why the answer was refused: the server's status line, or what is wrong with it.
    QString refusal;

    // Sixteen random bytes in base 64 (Sec-WebSocket-Key).
    static QByteArray newKey();
    // The GET request for the URL's host, port and path (ws:// only).
    static QByteArray request(const QUrl& url, const QByteArray& key);
    // What the bytes received so far make of the answer to a request sent with this key.
    static WebSocketClientHandshake readResponse(QByteArrayView received, const QByteArray& key);
    // The Sec-WebSocket-Accept value a server answers a key with.
    static QByteArray acceptFor(const QByteArray& key);
};
