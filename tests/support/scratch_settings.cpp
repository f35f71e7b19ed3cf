#include "support/scratch_settings.h"

#include "platform/console.h"
#include "platform/records.h"

#include <QSettings>

ScratchSettings::ScratchSettings()
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.path());
    // The records say that there are none yet; test discovery reads this program's output, so
    // that line is kept out of it.
    const Console::ScopedSink quiet([](const QString&) {});
    Records::instance().open(Records::defaultFilePath());
}

ScopedRecordsFile::ScopedRecordsFile()
{
    Records::instance().open(path());
}

ScopedRecordsFile::~ScopedRecordsFile()
{
    Records::instance().open(Records::defaultFilePath());
}

QString ScopedRecordsFile::path() const
{
    return m_folder.filePath(QStringLiteral("Tunnix.ini"));
}
