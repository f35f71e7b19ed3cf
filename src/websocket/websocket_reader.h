#pragma once

#include "websocket/utf8_validator.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

// Reads the frames a WebSocket peer sends, as RFC 6455 asks of the other end: a client's
// frames masked and a server's not, control frames short and whole, fragments of one message
// in order, text in valid UTF-8, nothing over the size limit. It takes the bytes as they arrive,
// in pieces of any size, and hands out whole messages and control frames. A message over the
// limit is refused as soon as its header says so, before its payload is kept, and text at the
// first byte that cannot be UTF-8, in whichever fragment it comes. After a refusal the frames
// that follow are skipped, so the peer's answer to the close can still be read and the
// connection ended as soon as it arrives.
class WebSocketReader {
public:
    struct Event {
        enum class Kind { text,
            binary,
            ping,
            pong,
            close,
            failure };
        Kind kind = Kind::text;
        // The message, or the payload of a ping or pong.
        QByteArray payload;
        QString text;
        // For close: the peer's code (1005 when it gave none). For failure: the code to close with.
        quint16 code = 0;
        QString reason;
    };

    // Who sends the frames read: a server reads a client's, and a client a server's.
    enum class Sender { client,
        server };

    explicit WebSocketReader(qint64 maxMessageBytes, Sender sender = Sender::client);

    void setMaxMessageBytes(qint64 bytes) { m_maxMessageBytes = bytes; }
    // Reads the bytes and appends what they complete to events. After a failure or a close
    // nothing more is handed out.
    void read(QByteArrayView bytes, std::vector<Event>& events);

private:
    bool readHeader(QByteArrayView& bytes, std::vector<Event>& events);
    void checkFrame(quint64 length, std::vector<Event>& events);
    void readPayload(QByteArrayView& bytes, std::vector<Event>& events);
    void finishFrame(std::vector<Event>& events);
    void finishMessage(std::vector<Event>& events);
    void finishControl(std::vector<Event>& events);
    void fail(std::vector<Event>& events, quint16 code, const QString& reason);
    void refuse(std::vector<Event>& events, quint16 code, const QString& reason);

    qint64 m_maxMessageBytes;
    Sender m_sender;
    // The frame header read so far (at most 14 bytes; 10 without a mask).
    unsigned char m_header[14] {};
    int m_headerBytes = 0;
    int m_opcode = 0;
    bool m_final = false;
    unsigned char m_mask[4] {};
    quint64 m_payloadLeft = 0;
    quint64 m_payloadRead = 0;
    // The data message being put together from its fragments (0 when none has started).
    int m_messageOpcode = 0;
    QByteArray m_message;
    QByteArray m_control;
    Utf8Validator m_utf8;
    // Past the size limit: payloads are skipped until the peer's close arrives.
    bool m_skipping = false;
    // After a broken frame or text: only the peer's close is still read, and a frame that
    // cannot be read ends the reading without a second failure.
    bool m_draining = false;
    // The payload of the frame under way is dropped unread.
    bool m_skipFrame = false;
    bool m_done = false;
};
