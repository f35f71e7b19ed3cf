#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

// Complete WebSocket frames. Unmasked as a server sends them (the server frames each relayed
// line once and writes the same bytes to every client); a client masks each of its frames with
// masked().
QByteArray textFrame(QByteArrayView utf8);
// A ping or pong (payload at most 125 bytes).
QByteArray pingFrame(QByteArrayView payload = {});
QByteArray pongFrame(QByteArrayView payload);
// A close frame with its code and reason (the reason cut to fit a control frame).
QByteArray closeFrame(quint16 code, const QString& reason);

// The key a client masks one frame with: four bytes from a strong random source, as RFC 6455
// asks, so a peer cannot choose the bytes that go over the wire.
using MaskKey = std::array<unsigned char, 4>;
MaskKey newMaskKey();
// The same frame as a client sends it: the mask bit set, the key after the length, the payload
// masked with it.
QByteArray masked(QByteArrayView frame, const MaskKey& key);
