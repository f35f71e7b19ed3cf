#pragma once

#include <QPointer>
#include <QString>

#include <functional>

class ChatSocket;

// The chat line protocol. A line starting with ">" comes from the server (only ">login:NAME"
// means something: the server confirmed our nickname); a line starting with "<" is a command
// typed by the user. Anything else is plain chat text, which the parser leaves alone.
//
// parse() returns what kind of line it saw, so the caller can decide what to show:
enum class ParseCode : int {
    plainOrServer = 0, // plain text, or any line from the server
    loginSent = 1, // "<login:NAME" was sent to the server
    message = 2, // "<msg:TEXT"
    quit = 3, // "<quit"
    unknown = 4, // any other "<" command
};

class Parser {
public:
    using LoginHandler = std::function<void(const QString& nickname)>;

    // The parser keeps both for its whole life. The socket belongs to the main screen; if it is
    // gone, login lines are simply not sent.
    Parser(ChatSocket* chatSocket, LoginHandler onLogin);

    // Handles one line and returns a ParseCode as an int (0..4). Every line is first echoed to
    // the console as "parser - " + line.
    int parse(const QString& line) const;

    // Where login lines go; the main screen owns the connection.
    const QPointer<ChatSocket> chatSocket;
    // Told the new nickname when the server confirms a login.
    const LoginHandler onLogin;

private:
    int parseServerLine(const QString& command, const QString& argument) const;
    int parseUserCommand(const QString& command, const QString& argument) const;
};
