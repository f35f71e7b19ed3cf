// libFuzzer target for the frame reader, on both sides (a server reading a client's frames and
// a client reading a server's): the first bytes pick the side, the size limit and how the rest
// is cut into reads. Besides the sanitizers it checks that the cut changes nothing (the same
// events whole and in pieces), that nothing follows a close, and that every refusal carries a
// code the reader may close with.

#include "websocket/websocket_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Event = WebSocketReader::Event;

[[noreturn]] void broken(const char* what)
{
    std::fprintf(stderr, "fuzz_websocket_reader: %s\n", what);
    std::abort();
}

bool same(const Event& a, const Event& b)
{
    return a.kind == b.kind && a.payload == b.payload && a.text == b.text && a.code == b.code && a.reason == b.reason;
}

void check(const std::vector<Event>& events, qint64 limit)
{
    for (size_t i = 0; i < events.size(); ++i) {
        const Event& event = events[i];
        if (event.kind == Event::Kind::close && i + 1 != events.size())
            broken("an event after the peer's close");
        if (event.kind == Event::Kind::failure && event.code != 1002 && event.code != 1007 && event.code != 1009)
            broken("a refusal with a code the reader may not close with");
        if ((event.kind == Event::Kind::text && event.text.toUtf8().size() > limit)
            || (event.kind == Event::Kind::binary && event.payload.size() > limit))
            broken("a message over the limit handed out");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const auto sender = (data[0] & 1) ? WebSocketReader::Sender::server : WebSocketReader::Sender::client;
    const qint64 limit = qint64(1) << (4 + (data[0] >> 1) % 16);
    const int step = 1 + data[1] % 64;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data) + 2, qsizetype(size - 2));

    WebSocketReader whole(limit, sender);
    std::vector<Event> wholeEvents;
    whole.read(bytes, wholeEvents);
    check(wholeEvents, limit);

    WebSocketReader pieces(limit, sender);
    std::vector<Event> pieceEvents;
    for (qsizetype at = 0; at < bytes.size(); at += step)
        pieces.read(bytes.sliced(at, std::min<qsizetype>(step, bytes.size() - at)), pieceEvents);
    if (pieceEvents.size() != wholeEvents.size())
        broken("a different number of events in pieces than whole");
    for (size_t i = 0; i < wholeEvents.size(); ++i) {
        if (!same(wholeEvents[i], pieceEvents[i]))
            broken("a different event in pieces than whole");
    }
    return 0;
}
