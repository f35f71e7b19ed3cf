/*
 * Checks that an envelope decodes to the same four fields it was encoded from, and that malformed
 * headers are refused.
 */
#include <gtest/gtest.h>

#ifdef TUNNIX_WITH_REDIS

#include "relay_envelope.h"

namespace {

TEST(RelayEnvelopeTest, AnyLineSurvivesTheTrip)
{
    // The length 6 is needed because QByteArray would otherwise stop at the first zero byte.
    const QByteArray lines[] = { "", "kim : hi", "a\nb\r\nc", QByteArray("\0zero\0", 6), "김철수 : 안녕 🙂",
        QByteArray(70000, 'x') };
    for (const QByteArray& line : lines) {
        // The sender id is the largest 64-bit value.
        const RelayEnvelope sent { "00ff00ff00ff00ff", 18446744073709551615ULL, 42, line };
        const std::optional<RelayEnvelope> received = RelayEnvelope::decode(sent.encode());
        ASSERT_TRUE(received.has_value());
        EXPECT_EQ(received->instanceId, sent.instanceId);
        EXPECT_EQ(received->senderId, sent.senderId);
        EXPECT_EQ(received->sequence, sent.sequence);
        EXPECT_EQ(received->utf8Line, line);
    }
}

TEST(RelayEnvelopeTest, MessagesThatAreNotEnvelopesAreRefused)
{
    // Wrong field counts, a missing newline, an empty id, non-numbers, a minus sign and a doubled
    // space.
    const QByteArray messages[] = { "", "hello", "abc 1 2", "abc 1\nline", "abc 1 2 3\nline", " 1 2\nline",
        "abc x 2\nline", "abc 1 -2\nline", "abc 1  2\nline" };
    for (const QByteArray& message : messages)
        EXPECT_FALSE(RelayEnvelope::decode(message).has_value()) << message.toStdString();
}

} // namespace

#endif
