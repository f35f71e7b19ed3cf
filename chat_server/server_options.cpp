/*
 * Turns the command line into a ServerOptions or one error message. A table pairs each option that
 * takes a value with a reader, which checks the text and stores the result. The defaults of a
 * fresh ServerOptions are printed into that table as text, shown in the help, and read back
 * through the same readers as typed values. Reading stops at the first text a reader refuses, so a
 * partly filled ServerOptions is never returned.
 */
#include "server_options.h"

#include <QCommandLineParser>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// One option that takes a value: how it is listed, and how its text is read into the options
// (an error message naming the option and the text when it cannot be).
struct ValueOption {
    QCommandLineOption option;
    // Returns nothing on success; a returned string is the error and ends the reading.
    std::function<std::optional<QString>(const QString& text, ServerOptions& options)> read;
};

QString invalid(const QString& name, const QString& expected, const QString& text)
{
    // One arg() call fills all three places in a single pass, so a "%1" inside the typed text is
    // shown as typed and not replaced.
    return QStringLiteral("--%1 must be %2, not \"%3\"").arg(name, expected, text);
}

// Reads a whole number from `lowest` to `highest` into `target`.
auto wholeNumber(const QString& name, qint64 lowest, qint64 highest, auto setter)
{
    // Captures by copy, because the returned reader is kept in the option table and runs after
    // this function's parameters are gone.
    return [=](const QString& text, ServerOptions& options) -> std::optional<QString> {
        bool isNumber = false;
        const qint64 value = text.toLongLong(&isNumber);
        // The range check comes before the setter, which may narrow the value: with port limited
        // to 65535, the cast to quint16 loses nothing. Text too large for a qint64 already fails
        // the conversion.
        if (!isNumber || value < lowest || value > highest)
            return invalid(name, QStringLiteral("a whole number from %1 to %2").arg(lowest).arg(highest), text);
        setter(options, value);
        return std::nullopt;
    };
}

// Reads a positive number of seconds (fractions allowed) as milliseconds.
auto seconds(const QString& name, std::chrono::milliseconds ServerLimits::*target)
{
    return [=](const QString& text, ServerOptions& options) -> std::optional<QString> {
        bool isNumber = false;
        const double value = text.toDouble(&isNumber);
        // Written as a negated range so that NaN, for which every comparison is false, is refused
        // too.
        if (!isNumber || !(value >= 0.01 && value <= 86400.0))
            return invalid(name, QStringLiteral("a number of seconds from 0.01 to 86400"), text);
        // Rounds to the nearest millisecond: 1.5 becomes 1500 and 0.0126 becomes 13. The lower
        // bound of 0.01 keeps the result at 10 ms or more, never zero.
        options.limits.*target = std::chrono::milliseconds(std::llround(value * 1000.0));
        return std::nullopt;
    };
}

std::optional<QString> readAddress(const QString& text, ServerOptions& options)
{
    if (!options.address.setAddress(text))
        return invalid(QStringLiteral("address"), QStringLiteral("an IPv4 or IPv6 address"), text);
    return std::nullopt;
}

std::optional<QString> readRate(const QString& text, ServerOptions& options)
{
    bool isNumber = false;
    const double value = text.toDouble(&isNumber);
    // Negated for the same reason as in seconds(): NaN fails both comparisons and is refused.
    if (!isNumber || !(value > 0.0 && value <= 1e6))
        return invalid(QStringLiteral("rate"), QStringLiteral("a number of lines a second above 0"), text);
    options.limits.linesPerSecond = value;
    return std::nullopt;
}

// HOST:PORT, with an IPv6 address in brackets ("[::1]:6379").
std::optional<QString> readRedis(const QString& text, ServerOptions& options)
{
    const QString expected = QStringLiteral("HOST:PORT");
    // The last colon separates the port, since an IPv6 host has colons of its own: "[::1]:6379"
    // splits into "[::1]" and "6379", and the host then loses its brackets.
    const qsizetype colon = text.lastIndexOf(u':');
    // Covers both a missing colon (-1) and an empty host, as in ":6379" (0).
    if (colon <= 0)
        return invalid(QStringLiteral("redis"), expected, text);
    QString host = text.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool isNumber = false;
    const uint port = text.mid(colon + 1).toUInt(&isNumber);
    // A bracket still present here was never closed, as in "[::1:6379". The port is held as a uint
    // until this check, so 70000 is refused instead of wrapping to a wrong quint16.
    if (host.isEmpty() || host.contains(u'[') || !isNumber || port == 0 || port > 65535)
        return invalid(QStringLiteral("redis"), expected, text);
    options.redis = RedisAddress { host, quint16(port) };
    return std::nullopt;
}

std::optional<QString> readChannel(const QString& text, ServerOptions& options)
{
    // Reached with empty text when the option is given explicitly without a name, as in
    // "--redis-channel=".
    if (text.isEmpty())
        return invalid(QStringLiteral("redis-channel"), QStringLiteral("a channel name"), text);
    options.redisChannel = text;
    return std::nullopt;
}

std::vector<ValueOption> valueOptions(const ServerOptions& defaults)
{
    const ServerLimits& limits = defaults.limits;
    // An empty value means no default: the help text then omits the "Default:" part, and
    // readServerOptions() skips the option unless it is given.
    auto option = [](const char* name, const QString& description, const char* valueName, const QString& value) {
        const QString shown = value.isEmpty() ? description : QStringLiteral("%1 Default: %2.").arg(description, value);
        return QCommandLineOption(QString::fromLatin1(name), shown, QString::fromLatin1(valueName), value);
    };
    const auto number = [](auto value) { return QString::number(value); };
    // Must give text that seconds() can read back: 30000 ms becomes "30", which is read as 30000
    // ms again.
    const auto secondsText = [](std::chrono::milliseconds ms) { return QString::number(double(ms.count()) / 1000.0); };
    // The order here is the order in which options are added to the parser and their values read,
    // so with two bad values the earlier row's error is reported.
    return {
        { option("address", QStringLiteral("Address to listen on: 0.0.0.0 or :: for every interface."), "address",
              defaults.address.toString()),
            readAddress },
        { option("port", QStringLiteral("Port to listen on; 0 picks a free one."), "port", number(defaults.port)),
            wholeNumber(QStringLiteral("port"), 0, 65535, [](ServerOptions& o, qint64 v) { o.port = quint16(v); }) },
        { option("max-connections", QStringLiteral("Clients held at once; later ones are told the server is full."),
              "count", number(limits.maxConnections)),
            wholeNumber(QStringLiteral("max-connections"), 1, 1000000,
                [](ServerOptions& o, qint64 v) { o.limits.maxConnections = int(v); }) },
        { option("max-line", QStringLiteral("Longest line in bytes; a longer one closes its sender's connection."),
              "bytes", number(limits.maxLineBytes)),
            wholeNumber(QStringLiteral("max-line"), 16, qint64(64) << 20,
                [](ServerOptions& o, qint64 v) { o.limits.maxLineBytes = v; }) },
        { option("max-unsent", QStringLiteral("Bytes a client may leave unread before it is dropped."), "bytes",
              number(limits.maxUnsentBytes)),
            wholeNumber(QStringLiteral("max-unsent"), 1024, qint64(1) << 30,
                [](ServerOptions& o, qint64 v) { o.limits.maxUnsentBytes = v; }) },
        { option("rate", QStringLiteral("Lines a second each client may send on average; the excess is refused."),
              "lines", number(limits.linesPerSecond)),
            readRate },
        { option("burst", QStringLiteral("Lines a client may send at once before the rate applies."), "lines",
              number(limits.lineBurst)),
            wholeNumber(QStringLiteral("burst"), 1, 1000000, [](ServerOptions& o, qint64 v) { o.limits.lineBurst = int(v); }) },
        { option("ping-interval", QStringLiteral("Seconds of silence after which a client is pinged."), "seconds",
              secondsText(limits.pingInterval)),
            seconds(QStringLiteral("ping-interval"), &ServerLimits::pingInterval) },
        { option("ping-timeout", QStringLiteral("Seconds a pinged client has to answer before it is dropped."),
              "seconds", secondsText(limits.pingTimeout)),
            seconds(QStringLiteral("ping-timeout"), &ServerLimits::pingTimeout) },
        { option("redis", QStringLiteral("Join the other instances using this Redis server (no default)."),
              "host:port", QString()),
            readRedis },
        { option("redis-channel", QStringLiteral("Redis pub/sub channel the instances share."), "name",
              defaults.redisChannel),
            readChannel },
    };
}

} // namespace

std::variant<ServerOptions, QString> readServerOptions(const QStringList& arguments)
{
    ServerOptions options;
    // The table keeps only text and copies made from the defaults, no reference to them, so the
    // readers can later write into the same object.
    std::vector<ValueOption> values = valueOptions(options);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Chat server for Tunnix. It relays each line to every client; with --redis, to the clients of every "
        "instance joined through that Redis server. It logs connects, logins, refusals and disconnects to "
        "standard output."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption contentsOption(QStringLiteral("log-contents"),
        QStringLiteral("Also log every line and nickname (off by default)."));
    parser.addOption(contentsOption);
    for (const ValueOption& value : values)
        parser.addOption(value.option);

    // parse() only reports a problem, where process() would print it and exit; the caller decides
    // what to do with the message.
    if (!parser.parse(arguments))
        return parser.errorText();
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first());
    // Comes before any value is read, so "--help --port abc" still gives the help. Unknown options
    // and stray arguments have been refused by now.
    if (parser.isSet(helpOption)) {
        options.helpText = parser.helpText();
        return options;
    }
    for (const ValueOption& value : values) {
        // Passes over an option that was neither given nor has a default, such as redis; its
        // reader would refuse the empty text. An explicit "--redis=" is still read, and refused.
        if (!parser.isSet(value.option) && value.option.defaultValues().value(0).isEmpty())
            continue;
        // value() gives the typed text or else the default, and the last one when an option is
        // repeated: "--port 1 --port 2" reads 2.
        if (const std::optional<QString> error = value.read(parser.value(value.option), options))
            return *error;
    }
    // A plain switch without a value, so it is handled outside the table.
    options.limits.logContents = parser.isSet(contentsOption);
    return options;
}
