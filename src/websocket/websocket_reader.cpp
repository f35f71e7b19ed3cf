/*
 * Turns a stream of WebSocket bytes, cut anywhere, into events for whole messages and control
 * frames. The loop in read alternates between header and payload, and m_headerBytes tells which: 0
 * or more while a header is gathered, -1 while its payload runs. A header is checked before its
 * payload is kept, and a finished frame either adds to the message under way or becomes an event.
 * Two states can follow a refusal: m_skipping drops data frames but still reads control frames,
 * while m_draining reads only a close. m_done ends the reading for good.
 */
#include "websocket/websocket_reader.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// Zero can also mark "no message" in m_messageOpcode, because no message starts with a
// continuation.
constexpr int continuation = 0x0;
constexpr int textOpcode = 0x1;
constexpr int binaryOpcode = 0x2;
constexpr int closeOpcode = 0x8;
constexpr int pingOpcode = 0x9;
constexpr int pongOpcode = 0xA;

constexpr quint16 protocolError = 1002;
constexpr quint16 invalidData = 1007;
constexpr quint16 tooBig = 1009;
// Stands for a close that came without a code; unlike the codes above, it is not used for
// failures.
constexpr quint16 noStatus = 1005;

bool isControl(int opcode)
{
    return (opcode & 0x8) != 0;
}

bool isKnown(int opcode)
{
    return opcode == continuation || opcode == textOpcode || opcode == binaryOpcode || opcode == closeOpcode
        || opcode == pingOpcode || opcode == pongOpcode;
}

// Close codes a peer may send: the defined ones, and those left to libraries and applications.
bool isSendableCloseCode(quint16 code)
{
    // 1004 to 1006 are left out, so a peer that really sends 1005 is refused and not mistaken for
    // one that gave no code.
    return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1011) || (code >= 3000 && code <= 4999);
}

std::optional<QString> decodeUtf8(QByteArrayView bytes)
{
    Utf8Validator validator;
    // fromUtf8 would quietly replace bad bytes, so they have to be found before it runs.
    if (!validator.feed(bytes) || !validator.complete())
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

WebSocketReader::Event makeEvent(WebSocketReader::Event::Kind kind, QByteArray payload = {})
{
    WebSocketReader::Event event;
    event.kind = kind;
    event.payload = std::move(payload);
    return event;
}

} // namespace

WebSocketReader::WebSocketReader(qint64 maxMessageBytes, Sender sender)
    : m_maxMessageBytes(maxMessageBytes)
    , m_sender(sender)
{
}

void WebSocketReader::read(QByteArrayView bytes, std::vector<Event>& events)
{
    while (!bytes.isEmpty() && !m_done) {
        if (m_headerBytes >= 0 && !readHeader(bytes, events))
            continue;
        // Runs even with no bytes left: a frame with an empty payload has to finish now and not
        // wait for the next frame's first byte.
        readPayload(bytes, events);
        if (m_payloadLeft == 0)
            finishFrame(events);
    }
}

// Takes header bytes; true once the header is whole and checked (m_headerBytes is then -1).
bool WebSocketReader::readHeader(QByteArrayView& bytes, std::vector<Event>& events)
{
    m_header[m_headerBytes++] = static_cast<unsigned char>(bytes.front());
    bytes = bytes.sliced(1);
    if (m_headerBytes < 2)
        return false;
    const int lengthCode = m_header[1] & 0x7F;
    const int lengthBytes = lengthCode == 126 ? 2 : lengthCode == 127 ? 8
                                                                      : 0;
    const bool masked = (m_header[1] & 0x80) != 0;
    // The second byte decides how long the header is: 0xFE means masked with a two-byte length, so
    // 2 + 2 + 4 = 8 bytes are needed.
    if (m_headerBytes < 2 + lengthBytes + (masked ? 4 : 0))
        return false;

    m_final = (m_header[0] & 0x80) != 0;
    m_opcode = m_header[0] & 0x0F;
    quint64 length = quint64(lengthCode);
    if (lengthBytes > 0) {
        length = 0;
        for (int i = 0; i < lengthBytes; ++i)
            length = (length << 8) | m_header[2 + i];
    }
    // A zero mask leaves the bytes unchanged by the XOR in readPayload, so unmasked frames need no
    // path of their own.
    if (masked)
        std::copy_n(m_header + 2 + lengthBytes, 4, m_mask);
    else
        std::fill_n(m_mask, 4, 0);
    // Set before the check, because a refused frame's payload still has to be passed over to reach
    // the next header.
    m_headerBytes = -1;
    m_payloadLeft = length;
    m_payloadRead = 0;
    // Remembered because checkFrame may start the draining: a broken close must be skipped, not
    // taken for the peer's answer.
    const bool wasDraining = m_draining;
    checkFrame(length, events);
    if (m_done)
        return false;
    if (wasDraining || m_draining) {
        // A frame refused just now is skipped; once draining, everything but a close is.
        m_skipFrame = !wasDraining || m_opcode != closeOpcode;
        return true;
    }
    // Comes after the check, which needs the old m_messageOpcode to notice a message begun inside
    // another. Continuations keep the validator's state, so a character may be split between
    // fragments.
    if (!isControl(m_opcode) && m_opcode != continuation && !m_skipping) {
        m_messageOpcode = m_opcode;
        m_utf8.reset();
    }
    return true;
}

// The tests before the draining branch concern the frame alone and still run while draining; those
// after it depend on the message under way, which fail has dropped. Refusing lengths with the top
// bit set keeps the later cast to qint64 from going negative. With a limit of 1000 and 600 bytes
// gathered, a fragment of 500 is refused, since only 400 are left.
void WebSocketReader::checkFrame(quint64 length, std::vector<Event>& events)
{
    const bool control = isControl(m_opcode);
    if ((m_header[0] & 0x70) != 0 || !isKnown(m_opcode))
        fail(events, protocolError, QStringLiteral("unknown frame type or extension bits"));
    else if (m_sender == Sender::client && (m_header[1] & 0x80) == 0)
        fail(events, protocolError, QStringLiteral("unmasked frame from a client"));
    else if (m_sender == Sender::server && (m_header[1] & 0x80) != 0)
        fail(events, protocolError, QStringLiteral("masked frame from a server"));
    else if (length >> 63)
        fail(events, protocolError, QStringLiteral("frame length out of range"));
    else if (control && (!m_final || length > 125))
        fail(events, protocolError, QStringLiteral("fragmented or long control frame"));
    else if (m_draining)
        return;
    else if (m_opcode == continuation && m_messageOpcode == 0 && !m_skipping)
        fail(events, protocolError, QStringLiteral("continuation without a message"));
    else if (!control && m_opcode != continuation && m_messageOpcode != 0)
        fail(events, protocolError, QStringLiteral("new message inside a fragmented one"));
    else if (!control && !m_skipping
        && qint64(length) > m_maxMessageBytes - (m_messageOpcode != 0 ? m_message.size() : 0)) {
        // Unlike a broken frame, a long one leaves the stream readable: data payloads are
        // skipped from here on, while control frames are still answered.
        refuse(events, tooBig, QStringLiteral("message over %1 bytes").arg(m_maxMessageBytes));
        m_skipping = true;
        m_message.clear();
        m_messageOpcode = 0;
    }
}

void WebSocketReader::readPayload(QByteArrayView& bytes, std::vector<Event>& events)
{
    const qsizetype take = qsizetype(std::min<quint64>(m_payloadLeft, quint64(bytes.size())));
    const bool skip = m_skipFrame || (m_skipping && !isControl(m_opcode));
    if (!skip) {
        // Kept apart because a ping may arrive between two fragments of a message.
        QByteArray& target = isControl(m_opcode) ? m_control : m_message;
        const qsizetype start = target.size();
        target.append(bytes.first(take));
        char* data = target.data() + start;
        // m_payloadRead carries the mask position across calls: if 5 bytes came before, the next
        // one uses m_mask[1].
        for (qsizetype i = 0; i < take; ++i)
            data[i] = char(data[i] ^ m_mask[(m_payloadRead + quint64(i)) & 3]);
        if (!isControl(m_opcode) && m_messageOpcode == textOpcode && !m_utf8.feed(QByteArrayView(data, take))) {
            fail(events, invalidData, QStringLiteral("text that is not UTF-8"));
            // Otherwise the rest of this frame would be gathered and finished as a message.
            m_skipFrame = true;
        }
    }
    m_payloadRead += quint64(take);
    m_payloadLeft -= quint64(take);
    bytes = bytes.sliced(take);
}

void WebSocketReader::finishFrame(std::vector<Event>& events)
{
    m_headerBytes = 0;
    if (std::exchange(m_skipFrame, false))
        return;
    if (isControl(m_opcode))
        finishControl(events);
    else if (m_final && !m_skipping)
        finishMessage(events);
}

void WebSocketReader::finishMessage(std::vector<Event>& events)
{
    // Emptying both members lets the next data frame start a new message.
    const int opcode = std::exchange(m_messageOpcode, 0);
    QByteArray message = std::exchange(m_message, QByteArray());
    if (opcode == binaryOpcode) {
        events.push_back(makeEvent(Event::Kind::binary, std::move(message)));
        return;
    }
    // Every byte was checked as it came; only a character cut off at the end is left to find.
    if (!m_utf8.complete()) {
        fail(events, invalidData, QStringLiteral("text that ends inside a character"));
        return;
    }
    Event event = makeEvent(Event::Kind::text);
    event.text = QString::fromUtf8(message);
    events.push_back(std::move(event));
}

void WebSocketReader::finishControl(std::vector<Event>& events)
{
    QByteArray payload = std::exchange(m_control, QByteArray());
    if (m_opcode == pingOpcode) {
        events.push_back(makeEvent(Event::Kind::ping, std::move(payload)));
    } else if (m_opcode == pongOpcode) {
        events.push_back(makeEvent(Event::Kind::pong, std::move(payload)));
    } else if (payload.size() == 1) {
        fail(events, protocolError, QStringLiteral("close frame of one byte"));
    } else {
        Event event = makeEvent(Event::Kind::close);
        // The high byte comes first: 0x03 0xE8 is 1000. One-byte payloads were refused above, so
        // payload[1] exists here.
        event.code = payload.isEmpty() ? noStatus : quint16((quint8(payload[0]) << 8) | quint8(payload[1]));
        const std::optional<QString> reason = decodeUtf8(QByteArrayView(payload).sliced(std::min<qsizetype>(2, payload.size())));
        if (!payload.isEmpty() && !isSendableCloseCode(event.code)) {
            fail(events, protocolError, QStringLiteral("close code %1").arg(event.code));
        } else if (!reason) {
            fail(events, invalidData, QStringLiteral("close reason that is not UTF-8"));
        } else {
            event.reason = *reason;
            events.push_back(std::move(event));
            // Bytes after the close, even in the same call, are left unread.
            m_done = true;
        }
    }
}

// A broken frame or text: the first is reported, and only the peer's close is read after it.
// Whatever breaks while draining ends the reading silently, since the close has gone out.
void WebSocketReader::fail(std::vector<Event>& events, quint16 code, const QString& reason)
{
    if (m_draining) {
        m_done = true;
        return;
    }
    refuse(events, code, reason);
    m_draining = true;
    m_message.clear();
    m_messageOpcode = 0;
}

// Only reports; whether draining or skipping follows is up to the caller.
void WebSocketReader::refuse(std::vector<Event>& events, quint16 code, const QString& reason)
{
    Event event = makeEvent(Event::Kind::failure);
    event.code = code;
    event.reason = reason;
    events.push_back(std::move(event));
}
