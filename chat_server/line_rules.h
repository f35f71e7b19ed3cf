#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The chat server's rules for lines and names, and the plain lines it answers with. An answer
// never starts with "<" or ">", so the game lists it as it is and acts on nothing in it.
namespace LineRules {

// A line starting with "<" or ">" is a command for the client that reads it.
bool isCommandLine(QStringView line);

// Why a (trimmed) nickname cannot be taken, or nothing when it can.
std::optional<QString> nicknameRefusal(const QString& nickname);

// Told to a client whose lines come faster than its limit allows.
QString overRateRefusal(double linesPerSecond);

// Told to a client that arrives when the server holds its maximum of connections.
QString serverFullRefusal(int maxConnections);

// Text for the operator log: control characters become visible escapes, so a client cannot
// drive the operator's terminal, and very long texts are cut with their full length given.
QString visibleText(QStringView text);

}
