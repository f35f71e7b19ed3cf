#include "platform/asset_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString& overriddenRoot()
{
    static QString folder;
    return folder;
}

}

namespace AssetPaths {

QStringList searchedFolders()
{
    if (!overriddenRoot().isEmpty())
        return { overriddenRoot() };
    // applicationDirPath() has its symbolic links resolved, so a link to the installed program
    // (from a desktop's own bin folder, say) still finds the share folder beside the real one.
    const QDir programDir(QCoreApplication::applicationDirPath());
    return {
        QDir::cleanPath(programDir.absoluteFilePath(QStringLiteral("assets"))),
        QDir::cleanPath(programDir.absoluteFilePath(QStringLiteral("../share/tunnix"))),
    };
}

QString root()
{
    const QStringList folders = searchedFolders();
    for (const QString& folder : folders) {
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return folders.first();
}

void setRoot(const QString& folder)
{
    overriddenRoot() = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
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
