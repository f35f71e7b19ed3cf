/*
 * Feeds raw request bytes to WebSocketHandshake::read and checks which of three outcomes comes
 * back: accepted, incomplete or refused. Each call gets the whole buffer received so far, so a
 * test moves a request along by passing more bytes, not by keeping a handshake alive. Many cases
 * start from one valid request and change a single part of it, which ties the outcome to that
 * part. The reply is checked along with the outcome: 101 on acceptance, an error status on
 * refusal, and nothing while bytes are still awaited.
 */
#include "websocket/websocket_frame.h"
#include "websocket/websocket_handshake.h"

#include <gtest/gtest.h>

namespace {

// The replacements in the tests below match this text exactly, capitals and spaces included, so a
// change here must be carried over to them.
const QByteArray sampleRequest = "GET /chat HTTP/1.1\r\nHost: server.example.com\r\nUpgrade: websocket\r\n"
                                 "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                 "Sec-WebSocket-Version: 13\r\n\r\n";

// A short masked text frame, as a client sends it.
QByteArray clientTextFrame(QByteArrayView payload)
{
    // 0x81 marks a final text frame. The explicit length makes this one byte of data, whatever the
    // byte is.
    QByteArray frame("\x81", 1);
    // The length shares its byte with the mask bit, so payloads must stay at 125 bytes or fewer.
    // For "hi" the byte is 0x82, and the frame is 2 + 4 + 2 = 8 bytes long.
    frame.append(char(0x80 | int(payload.size())));
    frame.append(QByteArray(4, '\0'));
    return frame + payload.toByteArray();
}

} // namespace

TEST(WebSocketHandshakeTest, AcceptsAnUpgradeAndLeavesTheFirstFramesUnread)
{
    const QByteArray firstFrame = clientTextFrame("hi");
    const WebSocketHandshake handshake = WebSocketHandshake::read(sampleRequest + firstFrame);
    ASSERT_EQ(handshake.outcome, WebSocketHandshake::Outcome::accepted);
    // The buffer is 8 bytes longer than the request; the count must stop at the blank line so that
    // the caller knows where the first frame begins.
    EXPECT_EQ(handshake.requestBytes, sampleRequest.size());
    EXPECT_TRUE(handshake.reply.startsWith("HTTP/1.1 101 Switching Protocols\r\n"));
    // The accept value of the protocol's own example.
    EXPECT_TRUE(handshake.reply.contains("\r\nSec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"));
    EXPECT_TRUE(handshake.reply.endsWith("\r\n\r\n"));

    // Header names in any case, and tokens among others.
    QByteArray mixed = sampleRequest;
    // The order matters little to the result: replace is case-sensitive, so the lower-case
    // "upgrade" put in first is not touched by the second replacement.
    mixed.replace("Connection: Upgrade", "connection: keep-alive, upgrade").replace("Upgrade: websocket", "UPGRADE: WebSocket");
    EXPECT_EQ(WebSocketHandshake::read(mixed).outcome, WebSocketHandshake::Outcome::accepted);
}

TEST(WebSocketHandshakeTest, WaitsForTheWholeRequest)
{
    // Nothing at all, a cut just after "GET /chat ", and a request lacking only its last line
    // feed. The casts give the list one element type.
    for (const qsizetype cut : { qsizetype(0), qsizetype(10), sampleRequest.size() - 1 }) {
        const WebSocketHandshake handshake = WebSocketHandshake::read(sampleRequest.first(cut));
        EXPECT_EQ(handshake.outcome, WebSocketHandshake::Outcome::incomplete) << cut;
        EXPECT_TRUE(handshake.reply.isEmpty());
    }
}

// One edit to sampleRequest, with the status line and the part of the refusal text it must lead
// to.
struct RefusedRequest {
    const char* name;
    QByteArray from;
    QByteArray to;
    QByteArray status;
    QString why;
};

TEST(WebSocketHandshakeTest, RefusesWhatIsNotAWebSocketUpgradeWithAReason)
{
    // Each row breaks one rule. "c2hvcnQ=" is valid base 64 but decodes to the 5 bytes of "short",
    // so it fails on length, while a missing Host and a doubled one share a reason.
    const std::vector<RefusedRequest> cases {
        { "post", "GET /chat", "POST /chat", "400 Bad Request", "not a GET request over HTTP/1.1" },
        { "http 1.0", "HTTP/1.1\r\nHost", "HTTP/1.0\r\nHost", "400 Bad Request", "not a GET request over HTTP/1.1" },
        { "no upgrade", "Upgrade: websocket\r\n", "", "400 Bad Request", "not a WebSocket upgrade" },
        { "other upgrade", "Upgrade: websocket", "Upgrade: h2c", "400 Bad Request", "not a WebSocket upgrade" },
        { "no connection upgrade", "Connection: Upgrade", "Connection: close", "400 Bad Request", "not a WebSocket upgrade" },
        { "old version", "Version: 13", "Version: 8", "426 Upgrade Required", "WebSocket version 8, not 13" },
        { "short key", "dGhlIHNhbXBsZSBub25jZQ==", "c2hvcnQ=", "400 Bad Request", "not 16 bytes" },
        { "key not base 64", "dGhlIHNhbXBsZSBub25jZQ==", "!!!!", "400 Bad Request", "not 16 bytes" },
        { "two upgrades", "Upgrade: websocket", "Upgrade: websocket, h2c", "400 Bad Request", "not a WebSocket upgrade" },
        { "upgrade twice", "Upgrade: websocket", "Upgrade: websocket\r\nUpgrade: websocket", "400 Bad Request", "not a WebSocket upgrade" },
        { "no host", "Host: server.example.com\r\n", "", "400 Bad Request", "no Host header" },
        { "two hosts", "Host: server.example.com", "Host: a\r\nHost: b", "400 Bad Request", "no Host header" },
        { "line without a name", "Upgrade: websocket", "Upgrade: websocket\r\nnonsense", "400 Bad Request", "not NAME: VALUE" },
        { "space before the colon", "Upgrade: websocket", "Upgrade : websocket", "400 Bad Request", "not NAME: VALUE" },
    };
    for (const RefusedRequest& refused : cases) {
        QByteArray request = sampleRequest;
        // A text that is not found leaves the request valid, so a mistyped row fails on the
        // outcome below.
        request.replace(refused.from, refused.to);
        const WebSocketHandshake handshake = WebSocketHandshake::read(request);
        EXPECT_EQ(handshake.outcome, WebSocketHandshake::Outcome::refused) << refused.name;
        EXPECT_TRUE(handshake.reply.startsWith("HTTP/1.1 " + refused.status + "\r\n")) << refused.name << ": " << handshake.reply.constData();
        EXPECT_TRUE(handshake.refusal.contains(refused.why)) << refused.name << ": " << handshake.refusal.toStdString();
    }
    // A 426 reply must also name the version the server does speak, so that the client can try
    // again with it.
    EXPECT_TRUE(WebSocketHandshake::read(QByteArray(sampleRequest).replace("Version: 13", "Version: 8"))
                    .reply.contains("\r\nSec-WebSocket-Version: 13\r\n"));
}

// Bytes that cannot begin a request line are refused as soon as they arrive, not when the
// handshake's time runs out; a request line still on its way is waited for.
TEST(WebSocketHandshakeTest, RefusesBytesThatCannotBeARequestLineAtOnce)
{
    // None of these has a complete header, and some lack even a line end. The last one has a line
    // feed with no carriage return before it.
    for (const QByteArray& start : { QByteArray("\x16\x03\x01\x02"), QByteArray("PUT "), QByteArray("GET  /"),
             QByteArray("GET /\x01"), QByteArray("GET / HTTP/1.0"), QByteArray("GET / HTTP/1.1\n") }) {
        const WebSocketHandshake handshake = WebSocketHandshake::read(start);
        EXPECT_EQ(handshake.outcome, WebSocketHandshake::Outcome::refused) << start.toHex().constData();
        EXPECT_TRUE(handshake.reply.startsWith("HTTP/1.1 400 ")) << start.toHex().constData();
    }
    // Each of these can still grow into a valid request line, even the one that ends between the
    // carriage return and the line feed.
    for (const QByteArray& start : { QByteArray("G"), QByteArray("GET "), QByteArray("GET /chat?room=1"),
             QByteArray("GET / HTTP/1."), QByteArray("GET / HTTP/1.1\r") })
        EXPECT_EQ(WebSocketHandshake::read(start).outcome, WebSocketHandshake::Outcome::incomplete) << start.constData();
}

TEST(WebSocketHandshakeTest, AnEndlessRequestIsRefusedOnceItPassesTheLimit)
{
    // The request line is valid and the blank line never comes, so size is the one ground for
    // refusal. The loop stops at the first line that takes the buffer past the limit.
    QByteArray endless = "GET / HTTP/1.1\r\n";
    while (endless.size() <= WebSocketHandshake::maxRequestBytes)
        endless += "X-Padding: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n";
    const WebSocketHandshake handshake = WebSocketHandshake::read(endless);
    EXPECT_EQ(handshake.outcome, WebSocketHandshake::Outcome::refused);
    EXPECT_TRUE(handshake.reply.startsWith("HTTP/1.1 431 "));
}
