#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

class WebSocketClient;

// The text form of a binary chat message: its byte values in decimal, in square brackets,
// separated by ", " ("[1, 2, 3]"; "[]" when empty). The chat panel only shows text, and this
// keeps a binary message readable without guessing an encoding.
QString binaryTextForm(const QByteArray& bytes);

// One WebSocket connection to the chat server. It starts connecting as soon as it is made and
// never blocks; the game keeps running whatever happens to the connection. Failures are written
// to the console once, so a broken chat server never floods the terminal.
class ChatSocket : public QObject {
    Q_OBJECT

public:
    enum class State { opening,
        open,
        ended };
    Q_ENUM(State)

    enum class SendResult { sent,
        queued,
        notConnected };
    Q_ENUM(SendResult)

    // A peer cannot make the game hold more than this for one incoming message; a larger one
    // ends the connection.
    static constexpr qint64 maxIncomingMessageSize = 1024 * 1024;

    explicit ChatSocket(const QUrl& serverUrl, QObject* parent = nullptr);
    ~ChatSocket() override;

    ChatSocket(const ChatSocket&) = delete;
    ChatSocket& operator=(const ChatSocket&) = delete;

    // Sends one line as a text message. While the connection is opening the line is held back
    // and goes out, in order, once it is open. After the connection has ended nothing is sent:
    // the caller still has the text and should tell the user.
    SendResult sendText(const QString& line);

    // When the connection has ended, starts a new one to the same server: the state goes back
    // to opening and lines are held back again until it is open. Does nothing otherwise.
    void reopen();

    // Closes our side of the connection. Lines still held back are dropped; the caller, who
    // knows what the user typed, tells them. Safe to call more than once; the destructor calls
    // it too.
    void close();

    State state() const { return m_state; }
    QUrl serverUrl() const { return m_serverUrl; }

signals:
    // Every incoming message in order of arrival; binary ones in binaryTextForm().
    void messageReceived(const QString& textForm);
    void stateChanged(ChatSocket::State state);

private:
    void start();
    void handleConnected();
    void handleEnded();
    void end(const QString& consoleLine);
    void setState(State state);
    QString serverText() const;

    QUrl m_serverUrl;
    QPointer<WebSocketClient> m_socket;
    QStringList m_heldBack;
    State m_state = State::opening;
};
