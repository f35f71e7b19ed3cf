#include "Parser.h"

#include "platform/chat_socket.h"
#include "platform/console.h"

namespace {

struct CommandLine {
    QString command;
    QString argument;
};

// Splits what follows the one-character prefix at the first ':'. Later colons belong to the
// argument, so a nickname or message may contain them.
CommandLine splitCommand(const QString& line)
{
    const QString body = line.mid(1);
    const qsizetype colon = body.indexOf(u':');
    if (colon < 0)
        return { body, QString() };
    return { body.left(colon), body.mid(colon + 1) };
}

} // namespace

Parser::Parser(ChatSocket* chatSocket, LoginHandler onLogin)
    : chatSocket(chatSocket)
    , onLogin(std::move(onLogin))
{
}

int Parser::parse(const QString& line) const
{
    Console::writeLine(QStringLiteral("parser - ") + line);
    if (line.startsWith(u'>')) {
        const CommandLine parts = splitCommand(line);
        return parseServerLine(parts.command, parts.argument);
    }
    if (line.startsWith(u'<')) {
        const CommandLine parts = splitCommand(line);
        return parseUserCommand(parts.command, parts.argument);
    }
    return int(ParseCode::plainOrServer);
}

int Parser::parseServerLine(const QString& command, const QString& argument) const
{
    if (command == QLatin1String("login") && onLogin)
        onLogin(argument.trimmed());
    return int(ParseCode::plainOrServer);
}

int Parser::parseUserCommand(const QString& command, const QString& argument) const
{
    if (command == QLatin1String("login")) {
        // The name goes out exactly as typed; the server trims it and answers with the result.
        if (chatSocket)
            chatSocket->sendText(QStringLiteral("<login:") + argument);
        return int(ParseCode::loginSent);
    }
    if (command == QLatin1String("msg")) {
        Console::writeLine(QStringLiteral("메세지 : ") + argument);
        return int(ParseCode::message);
    }
    if (command == QLatin1String("quit")) {
        Console::writeLine(QStringLiteral("종료"));
        return int(ParseCode::quit);
    }
    Console::writeLine(QStringLiteral("알 수 없는 명령"));
    return int(ParseCode::unknown);
}
