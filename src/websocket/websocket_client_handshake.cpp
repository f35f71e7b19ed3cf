/*
 * Writes the client's upgrade request and judges the server's answer from the bytes received so
 * far. The key made for the request must also be given to the response check, which hashes it and
 * compares the result with the server's accept value. No state is kept between calls, so the
 * caller passes the answer from its first byte each time until the outcome is no longer
 * incomplete. Acceptance reports where the handshake ends, because frames may already follow it in
 * the same buffer.
 */
#include "websocket/websocket_client_handshake.h"

#include <QCryptographicHash>
#include <QList>
#include <QRandomGenerator>

namespace {

// Fixed by the WebSocket protocol: appended to the client's key before it is hashed.
constexpr QByteArrayView acceptGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

WebSocketClientHandshake refuse(const QString& why)
{
    WebSocketClientHandshake handshake;
    handshake.outcome = WebSocketClientHandshake::Outcome::refused;
    handshake.refusal = why;
    return handshake;
}

// Whether a comma-separated header value holds the token, in any case.
bool hasToken(const QByteArray& value, QByteArrayView token)
{
    // "keep-alive, Upgrade" splits into "keep-alive" and " Upgrade"; the second matches "upgrade"
    // once trimmed.
    for (const QByteArray& item : value.split(',')) {
        if (item.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

struct Response {
    QByteArray statusLine;
    QByteArray upgrade;
    QByteArray connection;
    QByteArray accept;
    QByteArray extensions;
    QByteArray protocol;
};

Response parse(QByteArrayView head)
{
    Response response;
    const QList<QByteArray> lines = head.toByteArray().split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        if (i == 0) {
            response.statusLine = line;
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        QByteArray* field = name == "upgrade"    ? &response.upgrade
            : name == "connection"               ? &response.connection
            : name == "sec-websocket-accept"     ? &response.accept
            : name == "sec-websocket-extensions" ? &response.extensions
            : name == "sec-websocket-protocol"   ? &response.protocol
                                                 : nullptr;
        // A repeated header is joined with a comma, so hasToken sees the tokens of both lines,
        // while a second non-empty accept value makes the comparison with the key fail.
        if (field)
            *field = field->isEmpty() ? value : *field + ", " + value;
    }
    return response;
}

} // namespace

QByteArray WebSocketClientHandshake::newKey()
{
    QByteArray bytes(16, Qt::Uninitialized);
    // Four 32-bit values fill the 16 bytes exactly; in base 64 they become 24 characters.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
    return bytes.toBase64();
}

QByteArray WebSocketClientHandshake::request(const QUrl& url, const QByteArray& key)
{
    QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty())
        path = "/";
    if (url.hasQuery())
        path += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // QUrl gives an IPv6 host without brackets, and they are needed to tell its colons from the
    // port's: "::1" with port 8080 becomes "[::1]:8080".
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());
    return "GET " + path + " HTTP/1.1\r\nHost: " + host
        + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key
        + "\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

QByteArray WebSocketClientHandshake::acceptFor(const QByteArray& key)
{
    return QCryptographicHash::hash(key + acceptGuid.toByteArray(), QCryptographicHash::Sha1).toBase64();
}

WebSocketClientHandshake WebSocketClientHandshake::readResponse(QByteArrayView received, const QByteArray& key)
{
    const qsizetype end = received.indexOf(QByteArrayView("\r\n\r\n"));
    // With no blank line found, end is -1 and end + 4 is only 3, so the second test matters just
    // for a complete header. One ending at 8188 makes 8192 bytes and passes; at 8189 it is
    // refused, even if it arrived in one piece.
    if ((end < 0 && received.size() > maxResponseBytes) || end + 4 > maxResponseBytes)
        return refuse(QStringLiteral("an answer over %1 bytes").arg(maxResponseBytes));
    // A default result has the outcome incomplete: the caller keeps its bytes and tries again when
    // more arrive.
    if (end < 0)
        return {};

    const Response response = parse(received.first(end));
    const QList<QByteArray> words = response.statusLine.split(' ');
    if (words.size() < 2 || !words[0].startsWith("HTTP/"))
        return refuse(QStringLiteral("not an HTTP answer"));
    if (words[1] != "101") {
        // The server's own words, for the console: "HTTP/1.1 426 Upgrade Required".
        return refuse(QString::fromLatin1(response.statusLine).left(120));
    }
    if (!hasToken(response.upgrade, "websocket") || !hasToken(response.connection, "upgrade"))
        return refuse(QStringLiteral("the server did not switch to WebSocket"));
    // Compared byte for byte, since case carries meaning in base 64.
    if (response.accept != acceptFor(key))
        return refuse(QStringLiteral("a Sec-WebSocket-Accept that does not match the key"));
    // Nothing was asked for, so nothing may be chosen.
    if (!response.extensions.isEmpty() || !response.protocol.isEmpty())
        return refuse(QStringLiteral("an extension or subprotocol that was not asked for"));

    WebSocketClientHandshake handshake;
    handshake.outcome = Outcome::accepted;
    handshake.responseBytes = end + 4;
    return handshake;
}
