#pragma once

#include "websocket/websocket_reader.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

class QTcpSocket;

// The client's side of one WebSocket connection (ws:// only), straight on a TCP socket: the
// opening handshake with its key check, the server's frames read into messages, pings
// answered, masked frames sent, and the closing handshake. open() returns at once, and every
// outcome is reported later through the event loop, never from inside open(): a system that
// refuses a connection on the spot must not call back into a caller that is still setting up.
class WebSocketClient : public QObject {
    Q_OBJECT

public:
    enum class State { idle,
        opening,
        open,
        closing,
        ended };

    // How long a server has to answer the upgrade request, and to answer our close.
    static constexpr int handshakeTimeoutMs = 10000;
    static constexpr int closeGraceMs = 2000;

    explicit WebSocketClient(qint64 maxMessageBytes, QObject* parent = nullptr);
    ~WebSocketClient() override;

    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    // How long the server has to answer the upgrade request (handshakeTimeoutMs unless set).
    void setHandshakeTimeout(int milliseconds) { m_handshakeTimeoutMs = milliseconds; }

    // Starts connecting; only once per client.
    void open(const QUrl& url);
    // One text message; nothing is sent unless the connection is open.
    void sendText(const QString& text);
    // Starts the closing handshake (an opening connection is cut instead). The server is given
    // closeGraceMs to answer before the connection is cut.
    void close(quint16 code = 1000, const QString& reason = {});
    // Cuts the connection at once, without a close frame.
    void abort();

    State state() const { return m_state; }
    // Why the connection failed, empty when it ended by a closing handshake.
    const QString& errorString() const { return m_error; }
    // The server's close code and reason (1006 and empty when it sent none).
    quint16 closeCode() const { return m_closeCode; }
    const QString& closeReason() const { return m_closeReason; }

signals:
    void opened();
    void textMessageReceived(const QString& text);
    void binaryMessageReceived(const QByteArray& bytes);
    // Exactly once per opened client, whatever the end.
    void ended();

private:
    // Takes in what the socket got while the thread was busy (the connection made, the answer
    // come); true when that moved the opening on.
    bool catchUpOnOpening();
    void sendRequest();
    void readBytes();
    void readHandshake();
    void readFrames(QByteArrayView bytes);
    void handle(WebSocketReader::Event& event);
    void sendFrame(const QByteArray& frame);
    void fail(const QString& why);
    void finish();

    QTcpSocket* m_tcp;
    WebSocketReader m_reader;
    QTimer m_timer;
    int m_handshakeTimeoutMs = handshakeTimeoutMs;
    QUrl m_url;
    QByteArray m_key;
    QByteArray m_response;
    QString m_error;
    QString m_closeReason;
    State m_state = State::idle;
    quint16 m_closeCode = 1006;
    bool m_closeSent = false;
    bool m_insideOpen = false;
};
