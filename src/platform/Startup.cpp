/*
 * Checks the manifest's files and loads the fonts and images among them. checkAssets goes through
 * the whole manifest and gathers a message for each bad file, while loadAssets stops at its first
 * failure. prepareForTests checks first and loads only when nothing was found wrong. Loading
 * registers fonts with Qt, so a QGuiApplication must exist by then.
 */
#include "platform/Startup.h"

#include "engine/Images.h"
#include "functions/game_function.h"
#include "platform/AssetManifest.h"
#include "platform/AssetPaths.h"
#include "platform/chat_font.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QImageReader>
#include <cstdio>

namespace {

QString problemWith(const QString& path, bool isImage)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("missing asset %1 (looked for %2)").arg(info.fileName(), path);
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("unreadable asset %1 at %2: %3").arg(info.fileName(), path, file.errorString());
    if (isImage) {
        // Only the header is looked at, which keeps the check quick; an image with a good header
        // and damaged pixels passes here and shows up when loadAssets decodes it.
        QImageReader reader(path);
        if (!reader.canRead() || !reader.size().isValid())
            return QStringLiteral("unreadable image %1 at %2: %3").arg(info.fileName(), path, reader.errorString());
    }
    return {};
}

}

namespace Startup {

QStringList checkAssets()
{
    QStringList problems;
    auto check = [&problems](const QString& path, bool isImage) {
        const QString problem = problemWith(path, isImage);
        if (!problem.isEmpty())
            problems.append(problem);
    };
    for (const QString& name : AssetManifest::images())
        check(AssetPaths::image(name), true);
    for (const QString& name : AssetManifest::audio())
        check(AssetPaths::audio(name), false);
    for (const QString& name : AssetManifest::fonts())
        check(AssetPaths::font(name), false);
    return problems;
}

QString loadAssets()
{
    const QString fontPath = AssetPaths::font(AssetManifest::gameFontFile);
    const int fontId = QFontDatabase::addApplicationFont(fontPath);
    const QStringList families = QFontDatabase::applicationFontFamilies(fontId);
    // Both conditions matter: a negative id means the file was refused, and families.first() below
    // needs at least one entry.
    if (fontId < 0 || families.isEmpty())
        return QStringLiteral("cannot load the game font %1").arg(fontPath);
    // Text that asks for GameFunction::fontFamily gets the family name read from the file when no
    // font of the asked name is installed, so drawing code need not know the file's own name.
    QFont::insertSubstitution(GameFunction::fontFamily, families.first());
    const QString chatFontPath = AssetPaths::font(AssetManifest::chatFontFile);
    if (!ChatFont::load(chatFontPath))
        return QStringLiteral("cannot load the chat font %1").arg(chatFontPath);

    Images& images = Images::instance();
    // This comes before the loop because the loads below pass bare file names, without a folder.
    images.setFolder(AssetPaths::root() + QStringLiteral("/images"));
    for (const QString& name : AssetManifest::images()) {
        if (images.load(name)->isNull())
            return QStringLiteral("cannot decode image %1").arg(AssetPaths::image(name));
    }
    return {};
}

bool prepareForTests()
{
    QStringList problems = checkAssets();
    if (problems.isEmpty()) {
        const QString error = loadAssets();
        if (!error.isEmpty())
            problems.append(error);
    }
    for (const QString& problem : problems)
        std::fprintf(stderr, "%s\n", qPrintable(problem));
    return problems.isEmpty();
}

}
