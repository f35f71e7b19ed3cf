/*
 * Packs and unpacks the header line in front of a relayed line. decode() accepts what encode()
 * wrote as long as the instance id is non-empty and holds no space or newline.
 */
#include "relay_envelope.h"

#include <QList>

QByteArray RelayEnvelope::encode() const
{
    QByteArray message;
    // A quint64 prints as at most 20 digits, so both numbers, two spaces and the newline take at
    // most 43 bytes.
    message.reserve(instanceId.size() + 44 + utf8Line.size());
    message.append(instanceId)
        .append(' ')
        .append(QByteArray::number(senderId))
        .append(' ')
        .append(QByteArray::number(sequence))
        .append('\n')
        .append(utf8Line);
    return message;
}

std::optional<RelayEnvelope> RelayEnvelope::decode(const QByteArray& message)
{
    // Only the first newline ends the header; later ones belong to the line.
    const qsizetype newline = message.indexOf('\n');
    if (newline < 0)
        return std::nullopt;
    const QList<QByteArray> fields = message.left(newline).split(' ');
    if (fields.size() != 3 || fields[0].isEmpty())
        return std::nullopt;
    RelayEnvelope envelope;
    bool senderOk = false;
    bool sequenceOk = false;
    envelope.instanceId = fields[0];
    envelope.senderId = fields[1].toULongLong(&senderOk);
    envelope.sequence = fields[2].toULongLong(&sequenceOk);
    if (!senderOk || !sequenceOk)
        return std::nullopt;
    envelope.utf8Line = message.mid(newline + 1);
    return envelope;
}
