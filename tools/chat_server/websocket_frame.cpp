/*
 * Builds a text frame in one buffer: the leading byte, the payload length in the shortest of three
 * forms, then the text.
 */
#include "websocket_frame.h"

QByteArray textFrame(QByteArrayView utf8)
{
    constexpr char finalTextFrame = char(0x81);
    const quint64 length = quint64(utf8.size());
    QByteArray frame;
    frame.reserve(qsizetype(length) + 10);
    frame.append(finalTextFrame);
    if (length < 126) {
        frame.append(char(length));
    } else if (length <= 0xFFFF) {
        // The length follows high byte first: 300 becomes 126, 1, 44.
        frame.append(char(126));
        frame.append(char(length >> 8));
        frame.append(char(length & 0xFF));
    } else {
        frame.append(char(127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.append(char((length >> shift) & 0xFF));
    }
    frame.append(utf8);
    return frame;
}
