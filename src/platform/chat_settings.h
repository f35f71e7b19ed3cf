#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QUrl>

#include <variant>

// Where the chat server lives. Only the host can be chosen (through TUNNIX_CHAT_HOST); the port
// is fixed so that every copy of the game finds the same server without further set-up.
namespace ChatSettings {

inline constexpr char hostVariable[] = "TUNNIX_CHAT_HOST";
inline constexpr char defaultHost[] = "127.0.0.1";
inline constexpr quint16 port = 1974;

// Returns ws://HOST:1974 (no path, no query), or a message naming the variable and its value
// when TUNNIX_CHAT_HOST holds something other than a host name or an IPv4/IPv6 address. The
// caller is expected to print the message and stop at start-up rather than guess what was meant.
std::variant<QUrl, QString> chatServerUrl(
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// Checks one host value the same way chatServerUrl() does, without looking at the environment.
bool isValidHost(const QString& host);

} // namespace ChatSettings
