#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Complete, unmasked WebSocket frames, as a server sends them. The server frames each relayed
// line once and writes the same bytes to every client.
QByteArray textFrame(QByteArrayView utf8);
// A ping or pong (payload at most 125 bytes).
QByteArray pingFrame(QByteArrayView payload = {});
QByteArray pongFrame(QByteArrayView payload);
// A close frame with its code and reason (the reason cut to fit a control frame).
QByteArray closeFrame(quint16 code, const QString& reason);
