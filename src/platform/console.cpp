#include "platform/console.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

QMutex& sinkMutex()
{
    static QMutex mutex;
    return mutex;
}

std::function<void(const QString&)>& installedSink()
{
    static std::function<void(const QString&)> sink;
    return sink;
}

bool isControlCharacter(char16_t unit)
{
    return unit <= 0x1F || (unit >= 0x7F && unit <= 0x9F);
}

QString escapeFor(char16_t unit)
{
    switch (unit) {
    case u'\n':
        return QStringLiteral("\\n");
    case u'\r':
        return QStringLiteral("\\r");
    case u'\t':
        return QStringLiteral("\\t");
    default:
        return QStringLiteral("\\x") + QString::number(unit, 16).toUpper().rightJustified(2, u'0');
    }
}

} // namespace

namespace Console {

QString escapeControlCharacters(const QString& text)
{
    // Most lines have nothing to escape; they are passed on without a copy.
    if (std::none_of(text.cbegin(), text.cend(), [](QChar character) { return isControlCharacter(character.unicode()); }))
        return text;
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        if (isControlCharacter(unit))
            escaped += escapeFor(unit);
        else
            escaped += character;
    }
    return escaped;
}

void writeLine(const QString& line)
{
    const QString safeLine = escapeControlCharacters(line);
    // The lock keeps whole lines together if a worker thread ever reports something too. An
    // installed sink is called outside it so that a sink which writes lines itself cannot deadlock.
    QMutexLocker locker(&sinkMutex());
    if (const auto sink = installedSink()) {
        locker.unlock();
        sink(safeLine);
        return;
    }
    const QByteArray bytes = safeLine.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

ScopedSink::ScopedSink(std::function<void(const QString&)> sink)
{
    QMutexLocker locker(&sinkMutex());
    m_previous = std::exchange(installedSink(), std::move(sink));
}

ScopedSink::~ScopedSink()
{
    QMutexLocker locker(&sinkMutex());
    installedSink() = std::move(m_previous);
}

} // namespace Console
