#pragma once

#include <QByteArray>
#include <QByteArrayView>

// A complete, unmasked WebSocket text frame (as a server sends it) holding one UTF-8 line. The
// server frames each relayed line once and writes the same bytes to every client.
QByteArray textFrame(QByteArrayView utf8);
