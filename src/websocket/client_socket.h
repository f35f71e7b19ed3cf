#pragma once

#include "websocket/websocket_reader.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpSocket>

// The server's side of one WebSocket connection, straight on its TCP socket: the opening
// handshake, the client's frames read into lines, pings answered, and the closing handshake.
// Frames the server sends are written whole and at once, without Qt's per-socket write buffer
// where the system allows it (sendWithoutWaiting), so an idle connection costs little more than
// its TCP socket.
class ClientSocket : public QObject {
    Q_OBJECT

public:
    enum class State { handshaking,
        open,
        closing,
        closed };

    // How long a peer has to answer the server's close before the connection is cut.
    static constexpr int closeGraceMs = 2000;
    // The same after the peer broke the protocol: its reply is not worth a long wait.
    static constexpr int faultGraceMs = 1000;
    // The close code reported when the connection ended without a close frame.
    static constexpr quint16 noCloseFrame = 1006;

    // Takes the connected socket as its Qt child.
    ClientSocket(QTcpSocket* tcp, qint64 maxMessageBytes, QObject* parent = nullptr);

    State state() const { return m_state; }
    QString peerText() const;
    void setMaxMessageBytes(qint64 bytes) { m_reader.setMaxMessageBytes(bytes); }

    // Whole frames only; nothing is sent once the server has closed.
    void sendFrames(const QByteArray& frames);
    void sendText(const QString& line);
    void ping();
    // Sends a close frame; the connection ends as soon as the peer answers it, or after the grace.
    void close(quint16 code, const QString& reason, int graceMs = closeGraceMs);
    // Cuts the connection at once.
    void abort();

    // For a write from another thread (fanOut): the descriptor to write the frames to at once,
    // or -1 when they must go through sendFrames instead (not open, or bytes already waiting).
    // Only one thread may write to the socket until finishSendingElsewhere.
    qintptr descriptorForSendingElsewhere() const;
    // Back on the socket's own thread: queues what the other thread could not send (`sent` as
    // sendWithoutWaiting returned it).
    void finishSendingElsewhere(const QByteArray& frames, qint64 sent) { writeRest(frames, sent); }

    // Bytes the system has not taken yet, waiting in Qt's buffer for the peer to read.
    qint64 bytesToWrite() const { return m_tcp->bytesToWrite(); }
    // The peer's close code, or the one the server closed with for the peer's fault;
    // noCloseFrame when the connection ended without one.
    quint16 closeCode() const { return m_closeCode; }
    // What the peer did wrong, when the server closed for that.
    const QString& failure() const { return m_failure; }
    QAbstractSocket::SocketError error() const { return m_tcp->error(); }
    QString errorString() const { return m_tcp->errorString(); }

signals:
    void opened();
    void refused(const QString& why);
    void textMessageReceived(const QString& message);
    void binaryMessageReceived();
    void pong();
    // The peer's close or fault has been read: the socket is about to send its own close, so
    // anything owed to the peer (what its earlier messages made) must be sent now or never.
    void closing();
    void disconnected();

private:
    void readBytes();
    void readHandshake(const QByteArray& bytes);
    void readFrames(QByteArrayView bytes);
    void handle(WebSocketReader::Event& event);
    void answerClose(quint16 code);
    void writeBytes(const QByteArray& bytes);
    void writeRest(const QByteArray& bytes, qint64 sent);
    void ended();

    QTcpSocket* m_tcp;
    WebSocketReader m_reader;
    QByteArray m_request;
    QString m_failure;
    State m_state = State::handshaking;
    quint16 m_closeCode = noCloseFrame;
    bool m_closeSent = false;
};
