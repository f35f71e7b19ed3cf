#include "platform/records.h"

#include "platform/console.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>
#include <QStringList>
#include <cmath>

namespace {

const QString fastestKey = QStringLiteral("records/fastestSeconds");
const QString depthKey = QStringLiteral("records/greatestDepth");
const QString soundKey = QStringLiteral("sound/on");
const QString damagedSuffix = QStringLiteral(".damaged");

// No real game takes a day; a larger figure can only come from a damaged file.
constexpr double longestPlausibleSeconds = 24.0 * 60.0 * 60.0;

std::optional<double> secondsFrom(const QVariant& value)
{
    bool ok = false;
    const double seconds = value.toString().toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0.0 || seconds > longestPlausibleSeconds)
        return std::nullopt;
    return seconds;
}

std::optional<int> depthFrom(const QVariant& value)
{
    bool ok = false;
    const int depth = value.toString().toInt(&ok);
    if (!ok || depth < 1 || depth > Records::deepestRow)
        return std::nullopt;
    return depth;
}

std::optional<bool> switchFrom(const QVariant& value)
{
    const QString text = value.toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

// The nearest existing folder on the way to a file that does not exist yet, when it is not a
// folder the file could be made in; empty when the file can be made.
QString firstBlockingAncestor(const QFileInfo& file)
{
    QFileInfo folder(file.absolutePath());
    while (!folder.exists()) {
        const QString parent = folder.absolutePath();
        if (parent == folder.absoluteFilePath())
            return parent;
        folder = QFileInfo(parent);
    }
    return folder.isDir() && folder.isWritable() ? QString() : folder.absoluteFilePath();
}

enum class FileText { empty,
    utf8,
    otherEncoding };

// The game writes its file in UTF-8. A file saved in another encoding (UTF-16 from a Windows
// editor, a legacy code page) would be read as garbage keys, or as none at all; a file of nothing
// but white space, with or without a byte order mark, holds no record.
FileText fileTextOf(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (bytes.trimmed().isEmpty())
        return FileText::empty;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    return utf8.hasError() || text.contains(QChar::Null) ? FileText::otherEncoding : FileText::utf8;
}

}

Records::Records(const QString& filePath)
{
    open(filePath);
}

Records& Records::instance()
{
    static Records records(defaultFilePath());
    return records;
}

QString Records::defaultFilePath()
{
    // INI everywhere, so the records are a plain file on Windows as well (not the registry).
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tunnix"), QStringLiteral("Tunnix"))
        .fileName();
}

void Records::open(const QString& filePath)
{
    m_filePath = filePath;
    m_reportedWriteFailure = false;
    load();
}

void Records::load()
{
    m_fastestSeconds.reset();
    m_greatestDepth.reset();
    m_soundOn = true;
    const QFileInfo info(m_filePath);
    if (!info.exists()) {
        const QString blocker = firstBlockingAncestor(info);
        if (blocker.isEmpty()) {
            Console::writeLine(QStringLiteral("records: none yet; they will be kept in %1").arg(m_filePath));
        } else {
            m_reportedWriteFailure = true;
            Console::writeLine(QStringLiteral("records: cannot keep records in %1 (%2 is not a writable folder); "
                                              "this run's records are kept until the game closes")
                                   .arg(m_filePath, blocker));
        }
        return;
    }
    QFile file(m_filePath);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        const QString reason = info.isFile() ? file.errorString() : QStringLiteral("not a file");
        Console::writeLine(QStringLiteral("records: cannot read %1 (%2); starting with no record").arg(m_filePath, reason));
        // What cannot be read is not written either; one line says it all.
        m_reportedWriteFailure = true;
        return;
    }
    const FileText text = fileTextOf(file.readAll());
    file.close();
    if (text == FileText::empty) {
        Console::writeLine(QStringLiteral("records: %1 is empty; starting with no record").arg(m_filePath));
        return;
    }
    QString problem = QStringLiteral("not UTF-8 text");
    if (text == FileText::utf8 && readValues(m_filePath, &problem))
        return;
    m_fastestSeconds.reset();
    m_greatestDepth.reset();
    m_soundOn = true;
    Console::writeLine(QStringLiteral("records: %1 is damaged (%2); starting with no record, %3")
                           .arg(m_filePath, problem, setDamagedFileAside()));
}

bool Records::readValues(const QString& filePath, QString* problem)
{
    QSettings settings(filePath, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        *problem = settings.status() == QSettings::FormatError ? QStringLiteral("not an INI file")
                                                               : QStringLiteral("access denied");
        return false;
    }
    const QStringList keys = settings.allKeys();
    if (!keys.isEmpty() && !keys.contains(fastestKey) && !keys.contains(depthKey) && !keys.contains(soundKey)) {
        *problem = QStringLiteral("none of the game's entries");
        return false;
    }
    if (keys.contains(fastestKey)) {
        m_fastestSeconds = secondsFrom(settings.value(fastestKey));
        if (!m_fastestSeconds) {
            *problem = QStringLiteral("bad %1").arg(fastestKey);
            return false;
        }
    }
    if (keys.contains(depthKey)) {
        m_greatestDepth = depthFrom(settings.value(depthKey));
        if (!m_greatestDepth) {
            *problem = QStringLiteral("bad %1").arg(depthKey);
            return false;
        }
    }
    if (keys.contains(soundKey)) {
        const std::optional<bool> on = switchFrom(settings.value(soundKey));
        if (!on) {
            *problem = QStringLiteral("bad %1").arg(soundKey);
            return false;
        }
        m_soundOn = *on;
    }
    return true;
}

QString Records::setDamagedFileAside()
{
    // The next save writes a fresh file; the damaged one stays beside it for whoever wants to
    // look at it. When it cannot be moved, the next save still overwrites it: the game never
    // stops for its records.
    const QString aside = m_filePath + damagedSuffix;
    QFile::remove(aside);
    if (QFile::rename(m_filePath, aside))
        return QStringLiteral("the damaged file is kept as %1").arg(aside);
    return QStringLiteral("the damaged file will be replaced");
}

Records::News Records::submit(const Result& result)
{
    News news;
    bool changed = false;
    // The very first result has nothing to beat. After it, a record set for the first time (the
    // first time to the bottom, after games that ran out of time) is news like a beaten one.
    const bool hadRecord = m_fastestSeconds || m_greatestDepth;
    if (result.reachedBottom && std::isfinite(result.seconds) && result.seconds > 0.0
        && result.seconds <= longestPlausibleSeconds) {
        news.fasterTime = m_fastestSeconds ? result.seconds < *m_fastestSeconds : hadRecord;
        if (!m_fastestSeconds || news.fasterTime) {
            m_fastestSeconds = result.seconds;
            changed = true;
        }
    }
    const int depth = std::min(result.depth, deepestRow);
    if (depth >= 1) {
        news.deeperDig = m_greatestDepth ? depth > *m_greatestDepth : hadRecord;
        if (!m_greatestDepth || news.deeperDig) {
            m_greatestDepth = depth;
            changed = true;
        }
    }
    if (changed)
        save();
    return news;
}

void Records::setSoundOn(bool on)
{
    if (on == m_soundOn)
        return;
    m_soundOn = on;
    save();
}

void Records::save()
{
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.clear();
    if (m_fastestSeconds)
        settings.setValue(fastestKey, QString::number(*m_fastestSeconds, 'f', 3));
    if (m_greatestDepth)
        settings.setValue(depthKey, *m_greatestDepth);
    settings.setValue(soundKey, m_soundOn);
    settings.sync();
    // A format error is what QSettings thought of the file it replaced (one that holds only a
    // byte order mark, say); only an access error means the records were not written.
    if (settings.status() != QSettings::AccessError || m_reportedWriteFailure)
        return;
    m_reportedWriteFailure = true;
    Console::writeLine(
        QStringLiteral("records: cannot write %1; this run's records are kept until the game closes").arg(m_filePath));
}
