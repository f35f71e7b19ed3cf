// libFuzzer target for the client's reading of a server's answer to its upgrade request, whole
// and cut short as it would arrive: an answer length within the bytes, a reason for every
// refusal, no wait past the limit.

#include "websocket/websocket_client_handshake.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void broken(const char* what)
{
    std::fprintf(stderr, "fuzz_websocket_client_handshake: %s\n", what);
    std::abort();
}

void readAsClient(QByteArrayView bytes)
{
    static const QByteArray key = "dGhlIHNhbXBsZSBub25jZQ==";
    const WebSocketClientHandshake handshake = WebSocketClientHandshake::readResponse(bytes, key);
    using Outcome = WebSocketClientHandshake::Outcome;
    if (handshake.outcome == Outcome::accepted && (handshake.responseBytes <= 0 || handshake.responseBytes > bytes.size()))
        broken("answer length outside the bytes");
    if (handshake.outcome == Outcome::refused && handshake.refusal.isEmpty())
        broken("refused without a reason");
    if (handshake.outcome == Outcome::incomplete && bytes.size() > WebSocketClientHandshake::maxResponseBytes)
        broken("still waiting past the limit");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const qsizetype cut : { bytes.size(), bytes.size() / 2, qsizetype(16) }) {
        if (cut <= bytes.size())
            readAsClient(bytes.first(cut));
    }
    return 0;
}
