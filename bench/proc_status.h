#pragma once

#include <QByteArray>
#include <QFile>
#include <QMap>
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

// Resident memory of another process by what holds it, from /proc/<pid>/smaps (Linux only), in
// KiB: code and data of shared libraries, other mapped files (fonts, caches), memory shared with
// another process (the window's backing store lives in a memfd or SysV segment the X server also
// maps), and the process's own anonymous memory (heaps, thread arenas, stacks, decoded pictures).
struct ResidentParts {
    long long libraries = 0;
    long long files = 0;
    long long shared = 0;
    long long anonymous = 0;
    QMap<QByteArray, long long> byLibrary;
};

inline std::optional<ResidentParts> residentParts(qint64 pid)
{
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly))
        return std::nullopt;
    ResidentParts parts;
    QByteArray name;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.isEmpty() || fields[0].isEmpty())
            continue;
        if (!fields[0].endsWith(':')) {
            // A mapping's header: address range, permissions, offset, device, inode, name.
            name = fields.size() >= 6 ? fields.mid(5).join(' ') : QByteArray();
            continue;
        }
        if (fields[0] != "Rss:" || fields.size() < 2)
            continue;
        const long long kib = fields[1].toLongLong();
        if (name.startsWith("/memfd:") || name.startsWith("/SYSV") || name.startsWith("/dev/shm")) {
            parts.shared += kib;
        } else if (name.startsWith('/') && (name.contains(".so") || name.contains("/ld-linux"))) {
            parts.libraries += kib;
            parts.byLibrary[name.mid(name.lastIndexOf('/') + 1)] += kib;
        } else if (name.startsWith('/')) {
            parts.files += kib;
        } else {
            parts.anonymous += kib;
        }
    }
    return parts;
}
