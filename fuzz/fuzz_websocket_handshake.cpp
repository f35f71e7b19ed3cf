// libFuzzer target for the server's side of the opening handshake: a client's upgrade request,
// whole and cut short as it would arrive. It must keep its promises: a request length within
// the bytes, a 101 for an upgrade, a 4xx reply and a reason for a refusal, no wait past the limit.

#include "websocket/websocket_handshake.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void broken(const char* what)
{
    std::fprintf(stderr, "fuzz_websocket_handshake: %s\n", what);
    std::abort();
}

void readAsServer(QByteArrayView bytes)
{
    const WebSocketHandshake handshake = WebSocketHandshake::read(bytes);
    using Outcome = WebSocketHandshake::Outcome;
    if (handshake.outcome == Outcome::accepted) {
        if (handshake.requestBytes <= 0 || handshake.requestBytes > bytes.size())
            broken("request length outside the bytes");
        if (!handshake.reply.startsWith("HTTP/1.1 101 "))
            broken("accepted without a 101");
    } else if (handshake.outcome == Outcome::refused) {
        if (!handshake.reply.startsWith("HTTP/1.1 4") || handshake.refusal.isEmpty())
            broken("refused without a 4xx reply and a reason");
    } else if (!handshake.reply.isEmpty() || bytes.size() > WebSocketHandshake::maxRequestBytes) {
        broken("still waiting past the limit, or with a reply");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const qsizetype cut : { bytes.size(), bytes.size() / 2, qsizetype(16) }) {
        if (cut > bytes.size())
            continue;
        readAsServer(bytes.first(cut));
    }
    return 0;
}
