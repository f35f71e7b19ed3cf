/*
 * Answers the HTTP request that opens a WebSocket connection, keeping nothing between calls. The
 * start of the bytes is tested first, so a wrong request line is refused before the headers are
 * whole; an unfinished request gives an incomplete result, and has to be read again from its first
 * byte once more has come. After the blank line, the header lines are split into a Request and its
 * fields checked in turn. The first check that fails decides the refusal; a request that passes
 * gets the 101 reply.
 */
#include "websocket/websocket_handshake.h"

#include <QCryptographicHash>
#include <QList>

#include <algorithm>

namespace {

// Fixed by the WebSocket protocol: appended to the client's key before it is hashed.
constexpr QByteArrayView acceptGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// Each line in extraHeaders must end in its own \r\n, since it is put straight before
// Content-Length. requestBytes stays 0 in a refusal.
WebSocketHandshake refuse(QByteArray status, const QString& why, QByteArray extraHeaders = {})
{
    WebSocketHandshake handshake;
    handshake.outcome = WebSocketHandshake::Outcome::refused;
    handshake.refusal = why;
    handshake.reply = "HTTP/1.1 " + status + "\r\n" + extraHeaders + "Content-Length: 0\r\nConnection: close\r\n\r\n";
    return handshake;
}

// Whether a comma-separated header value holds the token, in any case.
bool hasToken(QByteArrayView value, QByteArrayView token)
{
    // Whole items are compared, so "keep-alive, Upgrade" holds upgrade while "upgrade2" does not.
    for (const QByteArrayView item : value.toByteArray().split(',')) {
        if (item.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Whether the bytes can still begin "GET <target> HTTP/1.1\r\n": a client that sends something
// else is refused at once instead of being left to the handshake's time limit.
bool canBeRequestLine(QByteArrayView received)
{
    constexpr QByteArrayView method = "GET ";
    constexpr QByteArrayView version = " HTTP/1.1\r\n";
    const qsizetype lineEnd = received.indexOf('\n');
    const QByteArrayView line = lineEnd < 0 ? received : received.first(lineEnd + 1);
    const qsizetype methodPart = std::min(line.size(), method.size());
    if (line.first(methodPart) != method.first(methodPart))
        return false;
    QByteArrayView rest = line.sliced(methodPart);
    qsizetype target = 0;
    while (target < rest.size() && quint8(rest[target]) > 0x20 && quint8(rest[target]) < 0x7F)
        ++target;
    // The bytes end inside the method or the target, so more may still follow. A line that already
    // has its \n cannot get here, as the scan stops at control characters.
    if (target == rest.size())
        return true;
    if (target == 0)
        return false;
    rest = rest.sliced(target);
    const qsizetype versionPart = std::min(rest.size(), version.size());
    // In "GET /chat HT" the rest is " HT", which begins the version and passes; "GET /chat
    // HTTP/1.0" differs in the last digit and fails.
    return rest.size() <= version.size() && rest == version.first(versionPart);
}

struct Request {
    QByteArray requestLine;
    QByteArray host;
    int hostLines = 0;
    bool malformedLine = false;
    QByteArray upgrade;
    QByteArray connection;
    QByteArray key;
    QByteArray version;
};

Request parse(QByteArrayView head)
{
    Request request;
    const QList<QByteArray> lines = head.toByteArray().split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        if (i == 0) {
            request.requestLine = line;
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        // HTTP allows no header line without a name, and no space inside or after a name.
        if (colon <= 0 || line.left(colon).contains(' ') || line.left(colon).contains('\t')) {
            request.malformedLine = true;
            continue;
        }
        const QByteArray name = line.left(colon).toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        // Lines are counted apart from the value, because an empty Host followed by a filled one
        // would otherwise look like a single line.
        if (name == "host")
            ++request.hostLines;
        QByteArray* field = name == "host"    ? &request.host
            : name == "upgrade"               ? &request.upgrade
            : name == "connection"            ? &request.connection
            : name == "sec-websocket-key"     ? &request.key
            : name == "sec-websocket-version" ? &request.version
                                              : nullptr;
        // Repeated headers are joined into one list: "Connection: keep-alive" and "Connection:
        // Upgrade" become "keep-alive, Upgrade". Two filled key or version lines then fail their
        // check in read.
        if (field)
            *field = field->isEmpty() ? value : *field + ", " + value;
    }
    return request;
}

} // namespace

WebSocketHandshake WebSocketHandshake::read(QByteArrayView received)
{
    const qsizetype end = received.indexOf(QByteArrayView("\r\n\r\n"));
    if (!canBeRequestLine(received))
        return refuse("400 Bad Request", QStringLiteral("not a GET request over HTTP/1.1"));
    if (end < 0) {
        // Without this bound, headers that never end would be called incomplete for ever.
        if (received.size() > maxRequestBytes)
            return refuse("431 Request Header Fields Too Large",
                QStringLiteral("upgrade request over %1 bytes").arg(maxRequestBytes));
        return {};
    }
    // Only the request is counted, its closing blank line included, so frames sent right behind it
    // do not use up the limit.
    if (end + 4 > maxRequestBytes)
        return refuse("431 Request Header Fields Too Large", QStringLiteral("upgrade request over %1 bytes").arg(maxRequestBytes));

    const Request request = parse(received.first(end));
    const QList<QByteArray> words = request.requestLine.split(' ');
    if (words.size() != 3 || words[0] != "GET" || words[2] != "HTTP/1.1")
        return refuse("400 Bad Request", QStringLiteral("not a GET request over HTTP/1.1"));
    if (request.malformedLine)
        return refuse("400 Bad Request", QStringLiteral("a header line that is not NAME: VALUE"));
    if (request.hostLines != 1 || request.host.isEmpty())
        return refuse("400 Bad Request", QStringLiteral("no Host header, or more than one"));
    // The upgrade must be to WebSocket alone: a server cannot take two protocols at once.
    if (request.upgrade.compare("websocket", Qt::CaseInsensitive) != 0 || !hasToken(request.connection, "upgrade"))
        return refuse("400 Bad Request", QStringLiteral("not a WebSocket upgrade"));
    if (request.version != "13")
        return refuse("426 Upgrade Required", QStringLiteral("WebSocket version %1, not 13").arg(QString::fromLatin1(request.version)),
            "Sec-WebSocket-Version: 13\r\n");
    // The decoded bytes serve only this check.
    const auto key = QByteArray::fromBase64Encoding(request.key, QByteArray::AbortOnBase64DecodingErrors);
    if (!key || key.decoded.size() != 16)
        return refuse("400 Bad Request", QStringLiteral("a Sec-WebSocket-Key that is not 16 bytes in base 64"));

    WebSocketHandshake handshake;
    handshake.outcome = Outcome::accepted;
    handshake.requestBytes = end + 4;
    // The hash takes the key's text as sent, not its decoded bytes; the 20 bytes of SHA-1 give 28
    // characters.
    const QByteArray accept = QCryptographicHash::hash(request.key + acceptGuid.toByteArray(), QCryptographicHash::Sha1).toBase64();
    handshake.reply = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: "
        + accept + "\r\n\r\n";
    return handshake;
}
