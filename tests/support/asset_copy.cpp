/*
 * Walks the assets folder beside the test program and recreates each file at the same relative
 * path under the target.
 */
#include "support/asset_copy.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

void copyAssets(const QString& target)
{
    const QString source = QCoreApplication::applicationDirPath() + QStringLiteral("/assets");
    QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString copy = target + file.mid(source.size());
        // QFile::copy creates no folders, so the parent must exist first.
        QDir().mkpath(QFileInfo(copy).path());
        QFile::copy(file, copy);
    }
}
