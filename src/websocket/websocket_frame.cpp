/*
 * Builds each message as one unfragmented frame, with the final bit set and the shortest length
 * form that fits. A client passes the finished frame through the masking step with a fresh key;
 * that step finds the payload from the length byte, so it needs exactly one whole, unmasked frame.
 */
#include "websocket/websocket_frame.h"

#include <QRandomGenerator>

#include <algorithm>

namespace {

QByteArray frame(char opcode, QByteArrayView payload)
{
    const quint64 length = quint64(payload.size());
    QByteArray frame;
    // The longest header is 10 bytes: two fixed ones and an eight-byte length.
    frame.reserve(qsizetype(length) + 10);
    frame.append(char(0x80 | opcode));
    if (length < 126) {
        frame.append(char(length));
    } else if (length <= 0xFFFF) {
        // The marker 126 announces a two-byte length, high byte first: 300 is written as 126,
        // 0x01, 0x2C.
        frame.append(char(126));
        frame.append(char(length >> 8));
        frame.append(char(length & 0xFF));
    } else {
        frame.append(char(127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.append(char((length >> shift) & 0xFF));
    }
    frame.append(payload);
    return frame;
}

// Control frames carry at most 125 bytes.
constexpr qsizetype maxControlPayload = 125;

} // namespace

QByteArray textFrame(QByteArrayView utf8)
{
    return frame(0x1, utf8);
}

QByteArray pingFrame(QByteArrayView payload)
{
    return frame(0x9, payload.first(std::min(payload.size(), maxControlPayload)));
}

QByteArray pongFrame(QByteArrayView payload)
{
    return frame(0xA, payload.first(std::min(payload.size(), maxControlPayload)));
}

QByteArray closeFrame(quint16 code, const QString& reason)
{
    QByteArray payload;
    payload.append(char(code >> 8));
    payload.append(char(code & 0xFF));
    QByteArray text = reason.toUtf8();
    // A reason cut short must still be whole UTF-8: never end inside a character.
    qsizetype keep = std::min(text.size(), maxControlPayload - 2);
    // Looks at the first byte to be dropped: if it continues a character, the cut moves back to
    // that character's start. With 62 two-byte characters (124 bytes), keep goes from 123 to 122,
    // leaving 61 whole ones.
    while (keep > 0 && keep < text.size() && (quint8(text[keep]) & 0xC0) == 0x80)
        --keep;
    payload.append(text.first(keep));
    return frame(0x8, payload);
}

MaskKey newMaskKey()
{
    const quint32 value = QRandomGenerator::system()->generate();
    return { quint8(value >> 24), quint8(value >> 16), quint8(value >> 8), quint8(value) };
}

QByteArray masked(QByteArrayView frame, const MaskKey& key)
{
    const qsizetype headerBytes = 2 + ((frame[1] & 0x7F) == 126 ? 2 : (frame[1] & 0x7F) == 127 ? 8
                                                                                               : 0);
    QByteArray result;
    result.reserve(frame.size() + 4);
    result.append(frame.first(headerBytes));
    // Only the top bit changes; the length stays that of the payload, without the four key bytes.
    result[1] = char(result[1] | 0x80);
    result.append(reinterpret_cast<const char*>(key.data()), 4);
    const QByteArrayView payload = frame.sliced(headerBytes);
    for (qsizetype i = 0; i < payload.size(); ++i)
        result.append(char(payload[i] ^ key[size_t(i & 3)]));
    return result;
}
