/*
 * Tests the client's side of the WebSocket opening handshake as plain functions on byte arrays,
 * without a socket. It covers the request text, the random key and the accept value derived from
 * it, and the reading of the server's answer. readResponse reports an answer as incomplete,
 * accepted or refused, and for an accepted one also how many bytes it took.
 */
#include "websocket/websocket_client_handshake.h"

#include <gtest/gtest.h>

namespace {

using Outcome = WebSocketClientHandshake::Outcome;

// The key and answer of RFC 6455's own example.
const QByteArray exampleKey = "dGhlIHNhbXBsZSBub25jZQ==";
const QByteArray exampleAccept = "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";

// Builds a complete, valid answer that the cases then spoil in one place. Each extra header must
// bring its own "\r\n", because the blank line that ends the headers follows directly.
QByteArray answer(QByteArray extraHeaders = {}, QByteArray accept = exampleAccept)
{
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Accept: "
        + accept + "\r\n" + extraHeaders + "\r\n";
}

} // namespace

TEST(WebSocketClientHandshakeTest, RequestNamesTheHostPortPathAndKey)
{
    const QByteArray request = WebSocketClientHandshake::request(QUrl(QStringLiteral("ws://chat.example:1974")), exampleKey);
    EXPECT_EQ(request,
        "GET / HTTP/1.1\r\nHost: chat.example:1974\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    // An IPv6 host keeps its brackets in the Host header, and the query goes into the request line
    // with the path.
    const QByteArray v6 = WebSocketClientHandshake::request(QUrl(QStringLiteral("ws://[::1]:1974/room?x=1")), exampleKey);
    EXPECT_TRUE(v6.startsWith("GET /room?x=1 HTTP/1.1\r\nHost: [::1]:1974\r\n")) << v6.constData();
}

TEST(WebSocketClientHandshakeTest, KeysAreFreshSixteenBytes)
{
    const QByteArray first = WebSocketClientHandshake::newKey();
    const QByteArray second = WebSocketClientHandshake::newKey();
    // The key travels as base64, so it is decoded before its 16 bytes are counted.
    EXPECT_EQ(QByteArray::fromBase64(first).size(), 16);
    EXPECT_NE(first, second);
    EXPECT_EQ(WebSocketClientHandshake::acceptFor(exampleKey), exampleAccept);
}

TEST(WebSocketClientHandshakeTest, AcceptsOnlyAnUpgradeThatAnswersTheKey)
{
    struct Case {
        const char* name;
        QByteArray received;
        Outcome outcome;
        const char* refusalContains;
    };
    // An empty refusalContains matches any text, so those rows check the outcome only. The first
    // and last rows both lack the blank line: the short one may still be completed, while 9000
    // bytes exceed the limit of 8192 and are refused.
    const Case cases[] = {
        { "headers not ended yet", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n", Outcome::incomplete, "" },
        { "the upgrade", answer(), Outcome::accepted, "" },
        { "tokens in any case and list", answer().replace("Connection: Upgrade", "connection: keep-alive, UPGRADE"),
            Outcome::accepted, "" },
        { "another status", "HTTP/1.1 426 Upgrade Required\r\nSec-WebSocket-Version: 13\r\n\r\n", Outcome::refused,
            "426 Upgrade Required" },
        { "an accept for another key", answer({}, "dGhlIHNhbXBsZSBub25jZQ=="), Outcome::refused, "does not match" },
        { "no Upgrade header", answer().replace("Upgrade: websocket\r\n", ""), Outcome::refused, "did not switch" },
        { "an extension not asked for", answer("Sec-WebSocket-Extensions: permessage-deflate\r\n"), Outcome::refused,
            "not asked for" },
        { "not HTTP", "SSH-2.0-OpenSSH_9.2\r\n\r\n", Outcome::refused, "not an HTTP answer" },
        { "headers that never end", QByteArray(9000, 'x'), Outcome::refused, "over 8192 bytes" },
    };
    for (const Case& c : cases) {
        const auto handshake = WebSocketClientHandshake::readResponse(c.received, exampleKey);
        EXPECT_EQ(handshake.outcome, c.outcome) << c.name;
        EXPECT_TRUE(handshake.refusal.contains(QLatin1String(c.refusalContains))) << c.name << ": " << qPrintable(handshake.refusal);
    }
}

TEST(WebSocketClientHandshakeTest, FramesBehindTheAnswerAreLeftForTheReader)
{
    // A final text frame with a two-byte payload: 0x81, the length 2, then "hi".
    const QByteArray frames("\x81\x02hi", 4);
    const auto handshake = WebSocketClientHandshake::readResponse(answer() + frames, exampleKey);
    ASSERT_EQ(handshake.outcome, Outcome::accepted);
    // responseBytes ends right after the blank line, so slicing there must give back exactly the
    // four frame bytes. A wrong count would lose the start of the first message or hand header
    // bytes to the frame reader.
    EXPECT_EQ(QByteArray(answer() + frames).sliced(handshake.responseBytes), frames);
}
