#pragma once

#include "platform/chat_socket.h"

#include <QLabel>
#include <QString>

// The one short line the chat panel's top bar shows about the connection to the chat server.
// While the connection is open it shows nothing and is hidden, so the bar is as empty as ever;
// while it is opening, has failed or has ended it says so, because lines typed meanwhile cannot
// reach anyone yet and the player must not think they did.
class ChatConnectionLine : public QLabel {
public:
    explicit ChatConnectionLine(QWidget* parent = nullptr);

    // What the line says in each case.
    static QString openingText() { return QStringLiteral("채팅 서버에 연결하는 중…"); }
    static QString failedText() { return QStringLiteral("채팅 서버에 연결하지 못했습니다"); }
    static QString endedText() { return QStringLiteral("채팅 서버와 연결이 끊겼습니다"); }
    static QString notSentText() { return QStringLiteral("연결하지 못해 보내지 못했습니다"); }

    // Follows the connection: called with every state it enters.
    void follow(ChatSocket::State state);
    // A line that waited for the connection could not be sent: the connection failed again.
    void noteNotSent();

private:
    void say(const QString& text);

    // Whether the connection now opening or ended was open at some point: an ended connection
    // that never opened has failed, one that was open has been lost.
    bool m_wasOpen = false;
};
