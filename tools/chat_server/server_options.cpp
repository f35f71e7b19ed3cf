/*
 * Turns the command line into either a filled ServerOptions or a message about the first problem
 * found. The defaults, also those shown in the help, come from a fresh ServerOptions, so they are
 * set in one place.
 */
#include "server_options.h"

#include <QCommandLineParser>

std::variant<ServerOptions, QString> readServerOptions(const QStringList& arguments)
{
    ServerOptions options;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local chat server for Tunnix."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption addressOption(QStringLiteral("address"),
        QStringLiteral("Address to listen on (default 127.0.0.1)."), QStringLiteral("address"),
        options.address.toString());
    const QCommandLineOption portOption(QStringLiteral("port"),
        QStringLiteral("Port to listen on; 0 picks a free one (default 1974)."),
        QStringLiteral("port"), QString::number(options.port));
    parser.addOption(addressOption);
    parser.addOption(portOption);

    // parse() only reports errors, whereas process() would print and exit by itself, taking the
    // exit status out of the caller's hands.
    if (!parser.parse(arguments))
        return parser.errorText();
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first());
    // Checked before the values, so "--help --port abc" still gives the help.
    if (parser.isSet(helpOption)) {
        options.helpText = parser.helpText();
        return options;
    }

    const QString addressText = parser.value(addressOption);
    if (!options.address.setAddress(addressText))
        return QStringLiteral("--address must be an IPv4 or IPv6 address, not \"%1\"").arg(addressText);
    const QString portText = parser.value(portOption);
    bool isNumber = false;
    const uint port = portText.toUInt(&isNumber);
    // "abc" fails the conversion; 70000 converts but is refused here, as the cast to quint16 would
    // turn it into 4464.
    if (!isNumber || port > 65535)
        return QStringLiteral("--port must be a number from 0 to 65535, not \"%1\"").arg(portText);
    options.port = quint16(port);
    return options;
}
