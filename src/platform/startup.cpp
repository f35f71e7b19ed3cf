#include "platform/startup.h"

#include "engine/images.h"
#include "functions/game_function.h"
#include "platform/asset_manifest.h"
#include "platform/asset_paths.h"
#include "platform/chat_font.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QImageReader>
#include <cstdio>

namespace {

QString loadFont()
{
    const QString fontPath = AssetPaths::font(AssetManifest::gameFontFile);
    const int fontId = QFontDatabase::addApplicationFont(fontPath);
    const QStringList families = QFontDatabase::applicationFontFamilies(fontId);
    if (fontId < 0 || families.isEmpty())
        return QStringLiteral("cannot load the game font %1").arg(fontPath);
    QFont::insertSubstitution(GameFunction::fontFamily, families.first());
    const QString chatFontPath = AssetPaths::font(AssetManifest::chatFontFile);
    if (!ChatFont::load(chatFontPath))
        return QStringLiteral("cannot load the chat font %1").arg(chatFontPath);
    return {};
}

// The first failure to decode a picture while the start-up waits for them.
QString& startError()
{
    static QString error;
    return error;
}

void collectStartErrors()
{
    startError().clear();
    Images::instance().setFailureHandler([](const QString& message) {
        if (startError().isEmpty())
            startError() = message;
    });
}

// Decodes the pictures now, or waits for their decoding under way, and returns the first
// failure's message, naming its file.
QString decodeNow(const QStringList& names)
{
    Images& images = Images::instance();
    for (const QString& name : names) {
        if (!startError().isEmpty())
            break;
        if (images.load(name)->isNull() && startError().isEmpty())
            startError() = QStringLiteral("cannot decode image %1").arg(AssetPaths::image(name));
    }
    images.setFailureHandler({});
    return startError();
}

QString problemWith(const QString& path, bool isImage)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("missing asset %1 (looked for %2)").arg(info.fileName(), path);
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("unreadable asset %1 at %2: %3").arg(info.fileName(), path, file.errorString());
    if (isImage) {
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
    const QStringList folders = AssetPaths::searchedFolders();
    const QString places = folders.join(QStringLiteral(", then "));
    const QString root = AssetPaths::root();
    if (!QFileInfo(root).isDir())
        return { QStringLiteral("no assets folder found (looked in %1)").arg(places) };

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
    // With more than one place to look, say which folder was used and which were tried, so a
    // broken installation is not mistaken for a broken build (or the other way round).
    if (!problems.isEmpty() && folders.size() > 1)
        problems.append(QStringLiteral("assets folder in use: %1 (looked in %2)").arg(root, places));
    return problems;
}

QString loadAssets()
{
    if (const QString error = loadFont(); !error.isEmpty())
        return error;
    Images::instance().setFolder(AssetPaths::root() + QStringLiteral("/images"));
    collectStartErrors();
    return decodeNow(AssetManifest::images());
}

QStringList startFirstScreen(const std::vector<PlannedPicture>& plan)
{
    // The title takes longer to decode than the files take to be checked, the fonts to load and
    // the window to be built together, so it goes first: a worker decodes it while this thread
    // does the rest. A missing picture fails there unseen; the check reports it.
    Images& images = Images::instance();
    images.setFolder(AssetPaths::root() + QStringLiteral("/images"));
    images.planDrawnSizes(plan);
    collectStartErrors();
    images.decodeSoon(AssetManifest::firstScreenImages());
    if (QStringList problems = checkAssets(); !problems.isEmpty())
        return problems;
    if (QString error = loadFont(); !error.isEmpty())
        return { error };
    return {};
}

QString finishFirstScreen()
{
    return decodeNow(AssetManifest::firstScreenImages());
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
