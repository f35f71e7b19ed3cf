#include "chat/chat_connection_line.h"

ChatConnectionLine::ChatConnectionLine(QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("chatConnectionLine"));
    // Plain text whatever it says, and one line: the bar is only as wide as the panel.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    follow(ChatSocket::State::opening);
}

void ChatConnectionLine::follow(ChatSocket::State state)
{
    switch (state) {
    case ChatSocket::State::opening:
        m_wasOpen = false;
        say(openingText());
        return;
    case ChatSocket::State::open:
        m_wasOpen = true;
        say(QString());
        return;
    case ChatSocket::State::ended:
        say(m_wasOpen ? endedText() : failedText());
        return;
    }
}

void ChatConnectionLine::noteNotSent()
{
    say(notSentText());
}

void ChatConnectionLine::say(const QString& text)
{
    setText(text);
    setVisible(!text.isEmpty());
}
