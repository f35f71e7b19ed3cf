#include "platform/chat_settings.h"

#include <QHostAddress>
#include <QStringList>

namespace {

bool isAsciiDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar character : text) {
        if (character < u'0' || character > u'9')
            return false;
    }
    return true;
}

// Only the plain dotted form is accepted; shorthand such as "127.1" is legal for inet_aton but
// would surprise anyone reading the setting back.
bool isDottedIpv4(const QString& host)
{
    const QStringList parts = host.split(u'.');
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        if (!isAsciiDigits(part) || part.size() > 3 || part.toInt() > 255)
            return false;
    }
    return true;
}

bool isHostLabel(const QString& label)
{
    if (label.isEmpty() || label.size() > 63 || label.startsWith(u'-') || label.endsWith(u'-'))
        return false;
    for (const QChar character : label) {
        const bool allowed = (character >= u'a' && character <= u'z')
            || (character >= u'A' && character <= u'Z') || (character >= u'0' && character <= u'9')
            || character == u'-';
        if (!allowed)
            return false;
    }
    return true;
}

// Host names follow the letters-digits-hyphen rule. Internationalised names are accepted in
// their ASCII (punycode) form, which is what QUrl::toAce() produces; it returns an empty result
// for anything it cannot encode, such as names with spaces or URL punctuation.
bool isHostName(const QString& host)
{
    const QString ascii = QString::fromLatin1(QUrl::toAce(host));
    if (ascii.isEmpty() || ascii.size() > 253)
        return false;
    const QStringList labels = ascii.split(u'.');
    for (const QString& label : labels) {
        if (!isHostLabel(label))
            return false;
    }
    // A name ending in an all-digit label is either an IPv4 address or a mistake in one.
    return !isAsciiDigits(labels.last());
}

QString withoutBrackets(const QString& host)
{
    if (host.size() > 2 && host.startsWith(u'[') && host.endsWith(u']'))
        return host.mid(1, host.size() - 2);
    return host;
}

// Scope ids ("fe80::1%eth0") are refused because they would need percent-encoding in a URL.
bool isIpv6Literal(const QString& host)
{
    QHostAddress address;
    return address.setAddress(host) && address.protocol() == QAbstractSocket::IPv6Protocol
        && address.scopeId().isEmpty() && !host.contains(u'%');
}

} // namespace

namespace ChatSettings {

bool isValidHost(const QString& host)
{
    const QString bare = withoutBrackets(host);
    if (bare.contains(u':'))
        return isIpv6Literal(bare);
    if (bare != host)
        return false;
    return isDottedIpv4(host) || isHostName(host);
}

std::variant<QUrl, QString> chatServerUrl(const QProcessEnvironment& environment)
{
    const QString variable = QString::fromLatin1(hostVariable);
    const QString rawValue = environment.value(variable, QString::fromLatin1(defaultHost));
    const QString host = rawValue.trimmed();
    if (!isValidHost(host)) {
        return QStringLiteral("%1 must be a host name or an IPv4/IPv6 address, not \"%2\"")
            .arg(variable, rawValue);
    }
    QUrl url;
    url.setScheme(QStringLiteral("ws"));
    url.setHost(withoutBrackets(host));
    url.setPort(port);
    if (!url.isValid())
        return QStringLiteral("%1 does not give a usable address: \"%2\"").arg(variable, rawValue);
    return url;
}

} // namespace ChatSettings
