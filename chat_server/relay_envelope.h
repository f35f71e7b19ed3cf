#pragma once

#include <QByteArray>

#include <optional>

// A relayed line as it travels between instances through Redis: who sent it (the instance and
// its client) and that client's count of lines, then the line itself. The instance skips its
// own lines (it delivered them already) and each sender's lines are kept in order.
struct RelayEnvelope {
    QByteArray instanceId;
    quint64 senderId = 0;
    quint64 sequence = 0;
    QByteArray utf8Line;

    // "INSTANCE SENDER SEQUENCE\nLINE"; the line may hold anything, newlines included.
    QByteArray encode() const;
    // Nothing for a message that is not an envelope (another program on the same channel).
    static std::optional<RelayEnvelope> decode(const QByteArray& message);
};
