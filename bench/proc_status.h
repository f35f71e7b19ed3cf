#pragma once

#include <QByteArray>
#include <QFile>
#include <optional>

// Reads one "Name:   1234 kB" field of /proc/self/status, or of another process's status
// (Linux only). None when the file or the field is missing, so callers can say that the figure
// is unavailable.
inline std::optional<long long> procStatusKiB(const QByteArray& field, qint64 pid = 0)
{
    QFile status(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray prefix = field + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith(prefix))
            continue;
        bool ok = false;
        const long long value = line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong(&ok);
        return ok ? std::optional<long long>(value) : std::nullopt;
    }
    return std::nullopt;
}
