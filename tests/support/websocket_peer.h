#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QTcpSocket>

#include <optional>
#include <vector>

// A WebSocket client that sends exactly the bytes it is given, broken frames included, and
// records what a server sends back and when the server closes TCP: the peer the conformance
// cases of the public WebSocket test suites play. It blocks (the server is another process).
class WebSocketPeer {
public:
    struct Frame {
        int opcode = 0;
        QByteArray payload;
    };

    // A frame as a client sends it: masked, with the given first byte (FIN, bits and opcode).
    static QByteArray frame(int firstByte, QByteArrayView payload)
    {
        const unsigned char mask[4] = { 0x5A, 0x13, 0xC7, 0x81 };
        QByteArray bytes;
        bytes.append(char(firstByte));
        const quint64 length = quint64(payload.size());
        if (length < 126) {
            bytes.append(char(0x80 | length));
        } else if (length <= 0xFFFF) {
            bytes.append(char(0x80 | 126));
            bytes.append(char(length >> 8));
            bytes.append(char(length & 0xFF));
        } else {
            bytes.append(char(0x80 | 127));
            for (int shift = 56; shift >= 0; shift -= 8)
                bytes.append(char((length >> shift) & 0xFF));
        }
        bytes.append(reinterpret_cast<const char*>(mask), 4);
        for (qsizetype i = 0; i < payload.size(); ++i)
            bytes.append(char(payload[i] ^ char(mask[i % 4])));
        return bytes;
    }

    static QByteArray closePayload(quint16 code, QByteArrayView reason = {})
    {
        QByteArray payload;
        payload.append(char(code >> 8));
        payload.append(char(code & 0xFF));
        return payload + reason.toByteArray();
    }

    bool connectTo(quint16 port)
    {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        return m_socket.waitForConnected(5000);
    }

    // Sends the request and reads the answer's head; the bytes after it stay for readFrame.
    QByteArray request(const QByteArray& bytes, int waitMs = 5000)
    {
        send(bytes);
        QElapsedTimer clock;
        clock.start();
        while (!m_buffer.contains("\r\n\r\n") && clock.elapsed() < waitMs) {
            if (!fill(int(waitMs - clock.elapsed())))
                break;
        }
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        const QByteArray head = end < 0 ? std::exchange(m_buffer, QByteArray()) : m_buffer.first(end + 4);
        if (end >= 0)
            m_buffer.remove(0, end + 4);
        return head;
    }

    bool upgrade()
    {
        return request("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                       "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n")
            .startsWith("HTTP/1.1 101 ");
    }

    void send(const QByteArray& bytes)
    {
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            return;
        m_socket.write(bytes);
        m_socket.flush();
        m_socket.waitForBytesWritten(1000);
    }

    // The next whole frame within waitMs; nothing when none came or TCP closed.
    std::optional<Frame> readFrame(int waitMs)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            if (std::optional<Frame> frame = takeFrame())
                return frame;
            const int left = int(waitMs - clock.elapsed());
            if (left <= 0 || !fill(left))
                return std::nullopt;
        }
    }

    // Whether the server closes TCP within waitMs; bytes that still arrive are dropped.
    bool waitForTcpClose(int waitMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_closed && clock.elapsed() < waitMs)
            fill(int(waitMs - clock.elapsed()));
        return m_closed;
    }

    bool tcpClosed() const { return m_closed; }

private:
    // Waits for bytes; false when the wait ran out or TCP closed.
    bool fill(int waitMs)
    {
        if (m_closed)
            return false;
        if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(std::max(waitMs, 1))) {
            m_closed = m_socket.state() != QAbstractSocket::ConnectedState;
            return false;
        }
        m_buffer += m_socket.readAll();
        return true;
    }

    std::optional<Frame> takeFrame()
    {
        if (m_buffer.size() < 2)
            return std::nullopt;
        const int code = quint8(m_buffer[1]) & 0x7F;
        const qsizetype lengthBytes = code == 126 ? 2 : code == 127 ? 8
                                                                    : 0;
        if (m_buffer.size() < 2 + lengthBytes)
            return std::nullopt;
        quint64 length = quint64(code);
        if (lengthBytes > 0) {
            length = 0;
            for (qsizetype i = 0; i < lengthBytes; ++i)
                length = (length << 8) | quint8(m_buffer[2 + i]);
        }
        if (quint64(m_buffer.size()) < 2 + lengthBytes + length)
            return std::nullopt;
        Frame frame { quint8(m_buffer[0]) & 0x0F, m_buffer.mid(2 + lengthBytes, qsizetype(length)) };
        m_buffer.remove(0, 2 + lengthBytes + qsizetype(length));
        return frame;
    }

    QTcpSocket m_socket;
    QByteArray m_buffer;
    bool m_closed = false;
};
