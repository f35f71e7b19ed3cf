#include "websocket/websocket_frame.h"
#include "websocket/websocket_reader.h"

#include <gtest/gtest.h>

#include <QString>

#include <vector>

namespace {

using Kind = WebSocketReader::Event::Kind;

// A frame as a client sends it: masked, with the given first byte (FIN, bits and opcode).
QByteArray clientFrame(int firstByte, QByteArrayView payload, bool masked = true)
{
    const unsigned char mask[4] = { 0x37, 0xFA, 0x21, 0x3D };
    QByteArray frame;
    frame.append(char(firstByte));
    const char maskBit = masked ? char(0x80) : char(0);
    const quint64 length = quint64(payload.size());
    if (length < 126) {
        frame.append(char(maskBit | char(length)));
    } else if (length <= 0xFFFF) {
        frame.append(char(maskBit | 126));
        frame.append(char(length >> 8));
        frame.append(char(length & 0xFF));
    } else {
        frame.append(char(maskBit | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.append(char((length >> shift) & 0xFF));
    }
    if (!masked)
        return frame + payload.toByteArray();
    frame.append(reinterpret_cast<const char*>(mask), 4);
    for (qsizetype i = 0; i < payload.size(); ++i)
        frame.append(char(payload[i] ^ char(mask[i % 4])));
    return frame;
}

QByteArray closePayload(quint16 code, QByteArrayView reason = {})
{
    QByteArray payload;
    payload.append(char(code >> 8));
    payload.append(char(code & 0xFF));
    return payload + reason.toByteArray();
}

std::vector<WebSocketReader::Event> readAll(QByteArrayView bytes, qint64 maxMessage = 1 << 20)
{
    WebSocketReader reader(maxMessage);
    std::vector<WebSocketReader::Event> events;
    reader.read(bytes, events);
    return events;
}

} // namespace

// Each length class of the frame header, read whole and fed one byte at a time.
TEST(WebSocketReaderTest, ReadsTextOfEveryLengthClassInPiecesOfAnySize)
{
    for (const qsizetype length : { 0, 1, 125, 126, 127, 65535, 65536, 70000 }) {
        QByteArray text(length, 'a');
        for (qsizetype i = 0; i < length; i += 97)
            text[i] = char('a' + i % 26);
        const QByteArray frame = clientFrame(0x81, text);
        const auto whole = readAll(frame);
        ASSERT_EQ(whole.size(), 1u) << length;
        EXPECT_EQ(whole[0].kind, Kind::text);
        EXPECT_EQ(whole[0].text, QString::fromLatin1(text)) << length;

        WebSocketReader reader(1 << 20);
        std::vector<WebSocketReader::Event> events;
        const qsizetype step = length < 200 ? 1 : 1000;
        for (qsizetype at = 0; at < frame.size(); at += step)
            reader.read(QByteArrayView(frame).sliced(at, std::min(step, frame.size() - at)), events);
        ASSERT_EQ(events.size(), 1u) << length;
        EXPECT_EQ(events[0].text, QString::fromLatin1(text)) << length;
    }
}

TEST(WebSocketReaderTest, PutsFragmentsTogetherAndAnswersControlFramesBetweenThem)
{
    const QString korean = QStringLiteral("안녕하세요");
    const QByteArray utf8 = korean.toUtf8();
    // The message is split inside a character: only the whole message must be valid UTF-8.
    const QByteArray bytes = clientFrame(0x01, utf8.first(4)) + clientFrame(0x89, "are you there")
        + clientFrame(0x00, utf8.sliced(4, 3)) + clientFrame(0x8A, "") + clientFrame(0x80, utf8.sliced(7))
        + clientFrame(0x82, QByteArray("\x00\x01\x02", 3)) + clientFrame(0x88, closePayload(1001, "bye"));
    const auto events = readAll(bytes);
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].kind, Kind::ping);
    EXPECT_EQ(events[0].payload, "are you there");
    EXPECT_EQ(events[1].kind, Kind::pong);
    EXPECT_EQ(events[2].kind, Kind::text);
    EXPECT_EQ(events[2].text, korean);
    EXPECT_EQ(events[3].kind, Kind::binary);
    EXPECT_EQ(events[3].payload, QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(events[4].kind, Kind::close);
    EXPECT_EQ(events[4].code, 1001);
    EXPECT_EQ(events[4].reason, QStringLiteral("bye"));
    // A close without a code reads as 1005, and nothing after a close is read.
    const auto bare = readAll(clientFrame(0x88, "") + clientFrame(0x81, "late"));
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0].code, 1005);
}

struct BadFrames {
    const char* name;
    QByteArray bytes;
    quint16 code;
};

TEST(WebSocketReaderTest, RefusesWhatAClientMayNotSendWithTheCodeToCloseWith)
{
    const std::vector<BadFrames> cases {
        { "unmasked", clientFrame(0x81, "hi", false), 1002 },
        { "extension bit", clientFrame(0xC1, "hi"), 1002 },
        { "unknown opcode", clientFrame(0x83, "hi"), 1002 },
        { "continuation first", clientFrame(0x80, "hi"), 1002 },
        { "new message inside another", clientFrame(0x01, "a") + clientFrame(0x81, "b"), 1002 },
        { "fragmented ping", clientFrame(0x09, "p"), 1002 },
        { "long ping", clientFrame(0x89, QByteArray(126, 'p')), 1002 },
        { "close of one byte", clientFrame(0x88, "x"), 1002 },
        { "reserved close code", clientFrame(0x88, closePayload(1005)), 1002 },
        { "text not UTF-8", clientFrame(0x81, "\xC3\x28"), 1007 },
        { "text ending inside a character", clientFrame(0x81, "\xEC\x95"), 1007 },
        { "close reason not UTF-8", clientFrame(0x88, closePayload(1000, "\xFF")), 1007 },
        { "over the limit", clientFrame(0x81, QByteArray(101, 'x')), 1009 },
        { "fragments over the limit", clientFrame(0x01, QByteArray(60, 'x')) + clientFrame(0x80, QByteArray(41, 'x')), 1009 },
    };
    for (const BadFrames& bad : cases) {
        const auto events = readAll(bad.bytes + clientFrame(0x81, "after"), 100);
        ASSERT_FALSE(events.empty()) << bad.name;
        EXPECT_EQ(events.back().kind, Kind::failure) << bad.name;
        EXPECT_EQ(events.back().code, bad.code) << bad.name;
        EXPECT_FALSE(events.back().reason.isEmpty()) << bad.name;
        // Nothing of the bad frame, or of what follows it, is handed out as a message.
        for (const auto& event : events)
            EXPECT_NE(event.kind, Kind::text) << bad.name;
    }
    // Exactly the limit is fine.
    EXPECT_EQ(readAll(clientFrame(0x81, QByteArray(100, 'x')), 100).at(0).kind, Kind::text);
}

// A client whose line was too long is told so; the rest of that line is skipped without being
// kept, so its answer to the close is still read.
TEST(WebSocketReaderTest, AfterAMessageOverTheLimitThePeersCloseIsStillRead)
{
    WebSocketReader reader(1000);
    std::vector<WebSocketReader::Event> events;
    const QByteArray big = clientFrame(0x81, QByteArray(5000, 'x'));
    reader.read(QByteArrayView(big).first(100), events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::failure);
    EXPECT_EQ(events[0].code, 1009);
    reader.read(QByteArrayView(big).sliced(100), events);
    reader.read(clientFrame(0x81, "more") + clientFrame(0x88, closePayload(1009)), events);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].kind, Kind::close);
    EXPECT_EQ(events[1].code, 1009);
}

// Text is refused at the first byte that cannot be UTF-8, in whichever fragment it comes and
// wherever the read is cut, without waiting for the rest of the message.
TEST(WebSocketReaderTest, RefusesBadTextAtTheFirstBadByte)
{
    const QByteArray good = QByteArray::fromHex("cebae1bdb9cf83cebcceb5");
    struct Cut {
        const char* name;
        QByteArray before;
        QByteArray bad;
    };
    const QByteArray whole = clientFrame(0x81, good + QByteArray::fromHex("f4908080") + "edited");
    const std::vector<Cut> cuts {
        { "second fragment", clientFrame(0x01, good), clientFrame(0x00, QByteArray::fromHex("f4908080")) },
        { "inside a character across fragments", clientFrame(0x01, good + QByteArray::fromHex("f4")), clientFrame(0x00, QByteArray::fromHex("90")) },
        { "inside one frame", whole.first(17), whole.sliced(17, 4) },
        { "one byte inside one frame", whole.first(18), whole.sliced(18, 1) },
        { "surrogate", clientFrame(0x01, good), clientFrame(0x00, QByteArray::fromHex("eda080")) },
        { "overlong", clientFrame(0x01, "a"), clientFrame(0x00, QByteArray::fromHex("c0af")) },
    };
    for (const Cut& cut : cuts) {
        WebSocketReader reader(1 << 20);
        std::vector<WebSocketReader::Event> events;
        reader.read(cut.before, events);
        EXPECT_TRUE(events.empty()) << cut.name;
        reader.read(cut.bad, events);
        ASSERT_EQ(events.size(), 1u) << cut.name;
        EXPECT_EQ(events[0].kind, Kind::failure) << cut.name;
        EXPECT_EQ(events[0].code, 1007) << cut.name;
    }
    // The edges of what UTF-8 allows pass whole and byte by byte.
    const QByteArray edges = QByteArray::fromHex("7fc280dfbfe0a080ed9fbfee8080efbfbff0908080f48fbfbf");
    const auto events = readAll(clientFrame(0x81, edges));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text.toUtf8(), edges);
}

// After a fault the reader skips what follows (the rest of a broken frame included) and still
// finds the peer's answer to the close, so the connection can end at once; anything it cannot
// read then ends the reading without a second failure.
TEST(WebSocketReaderTest, AfterAFaultOnlyThePeersCloseIsRead)
{
    const QByteArray close = clientFrame(0x88, closePayload(1002));
    const QByteArray midFrame = clientFrame(0x81, QByteArray::fromHex("cebaff") + "rest of the frame");
    for (const QByteArray& fault : { clientFrame(0xC1, "bits"), clientFrame(0x83, "opcode"), clientFrame(0x89, QByteArray(126, 'p')),
             clientFrame(0x80, "orphan"), midFrame }) {
        const auto events = readAll(fault + clientFrame(0x81, "late") + clientFrame(0x89, "ping") + close);
        ASSERT_EQ(events.size(), 2u) << fault.toHex().constData();
        EXPECT_EQ(events[0].kind, Kind::failure);
        EXPECT_EQ(events[1].kind, Kind::close);
        EXPECT_EQ(events[1].code, 1002);
    }
    const auto garbled = readAll(clientFrame(0xC1, "bits") + clientFrame(0x83, "again") + close);
    ASSERT_EQ(garbled.size(), 1u);
    EXPECT_EQ(garbled[0].kind, Kind::failure);
}

TEST(WebSocketReaderFrameTest, ControlFramesStayWithinTheirLimit)
{
    EXPECT_EQ(pingFrame(), QByteArray("\x89\x00", 2));
    EXPECT_EQ(pongFrame("abc"), QByteArray("\x8A\x03"
                                           "abc",
                                    5));
    EXPECT_EQ(closeFrame(1008, QStringLiteral("server full")), QByteArray("\x88\x0D\x03\xF0server full", 15));
    // A long reason is cut to 123 bytes, never inside a character (each of these is 3 bytes).
    const QByteArray cut = closeFrame(1000, QString(100, QChar(0xD55C)));
    EXPECT_EQ(quint8(cut[1]), 2 + 123);
    const QByteArray text = cut.sliced(4);
    EXPECT_EQ(QString::fromUtf8(text), QString(41, QChar(0xD55C)));
}

// A client reads a server's frames, which must be unmasked, and a server reads the frames a
// client masks with masked(), whatever the length class.
TEST(WebSocketReaderTest, EachSideReadsTheOthersFramesAndRefusesTheWrongMasking)
{
    for (const qsizetype length : { 0, 5, 125, 126, 65535, 65536 }) {
        const QByteArray payload(length, 'a');
        WebSocketReader server(1 << 20, WebSocketReader::Sender::client);
        std::vector<WebSocketReader::Event> events;
        server.read(masked(textFrame(payload), newMaskKey()), events);
        ASSERT_EQ(events.size(), 1u) << length;
        EXPECT_EQ(events[0].text.size(), length);

        WebSocketReader client(1 << 20, WebSocketReader::Sender::server);
        events.clear();
        client.read(textFrame(payload), events);
        ASSERT_EQ(events.size(), 1u) << length;
        EXPECT_EQ(events[0].kind, Kind::text) << length;
        EXPECT_EQ(events[0].text.size(), length);
    }
    WebSocketReader client(1 << 20, WebSocketReader::Sender::server);
    std::vector<WebSocketReader::Event> events;
    client.read(masked(textFrame("hi"), { 9, 8, 7, 6 }), events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::failure);
    EXPECT_EQ(events[0].code, 1002);
}
