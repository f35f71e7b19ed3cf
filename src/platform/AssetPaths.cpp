/*
 * Builds asset paths from one root: the folder given to setRoot or, without one, "assets" beside
 * the executable. The root is worked out anew on each call, so setRoot changes only the paths
 * built after it.
 */
#include "platform/AssetPaths.h"

#include <QCoreApplication>
#include <QDir>

namespace {

QString& overriddenRoot()
{
    static QString folder;
    return folder;
}

}

namespace AssetPaths {

QString root()
{
    if (!overriddenRoot().isEmpty())
        return overriddenRoot();
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("assets"));
}

void setRoot(const QString& folder)
{
    // An empty folder clears the override. A relative one is made absolute now, so a later change
    // of working directory does not move it.
    overriddenRoot() = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

QString image(const QString& fileName)
{
    return root() + QStringLiteral("/images/") + fileName;
}

QString audio(const QString& fileName)
{
    return root() + QStringLiteral("/audio/") + fileName;
}

QString font(const QString& fileName)
{
    return root() + QStringLiteral("/fonts/") + fileName;
}

}
