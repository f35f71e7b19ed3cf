// libFuzzer target for what another instance publishes through Redis: an envelope, or anything
// another program sends on the channel. An envelope that is read must encode back to bytes that
// read again to the same fields.

#include "relay_envelope.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray message(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<RelayEnvelope> envelope = RelayEnvelope::decode(message);
    if (!envelope)
        return 0;
    const std::optional<RelayEnvelope> again = RelayEnvelope::decode(envelope->encode());
    if (!again || again->instanceId != envelope->instanceId || again->senderId != envelope->senderId
        || again->sequence != envelope->sequence || again->utf8Line != envelope->utf8Line) {
        std::fprintf(stderr, "fuzz_relay_envelope: an envelope that does not survive encoding\n");
        std::abort();
    }
    return 0;
}
