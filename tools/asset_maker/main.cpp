/*
 * Draws the game's pictures in memory and writes them as PNG files, with an optional contact
 * sheet, set of desktop icons and Windows icon file. main reads the arguments, loads the font,
 * lets drawEverything fill one list and then passes the list's images through storedForm and
 * writePng. The icon outputs are drawn separately, once per size. The first failure prints a
 * message and ends the run, leaving files already written in place; the exit code is 2 for bad
 * arguments and 1 for other failures.
 */
#include "contact_sheet.h"
#include "icons.h"
#include "picture.h"
#include "style.h"
#include "windows_icon.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>

namespace {

// An empty string in the last three fields means that output was not asked for, so main skips it.
struct Options {
    QString outputDir = QStringLiteral("assets/images");
    QString contactSheet;
    QString desktopIconDir;
    QString windowsIconFile;
};

// Only prints; the caller still has to return its own failure value.
void fail(const QString& message)
{
    std::fprintf(stderr, "asset_maker: %s\n", qPrintable(message));
}

bool parseOptions(const QStringList& args, Options* options)
{
    bool haveOutput = false;
    // Starts at 1 because args[0] is the program's name.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QStringLiteral("--contact-sheet")) {
            // Stepping i here consumes the value, so the loop does not see it again as an
            // argument. The value is taken as it stands, even if it begins with a dash.
            if (++i >= args.size()) {
                fail(QStringLiteral("--contact-sheet needs a file name"));
                return false;
            }
            options->contactSheet = args[i];
        } else if (arg == QStringLiteral("--desktop-icons")) {
            if (++i >= args.size()) {
                fail(QStringLiteral("--desktop-icons needs a folder"));
                return false;
            }
            options->desktopIconDir = args[i];
        } else if (arg == QStringLiteral("--windows-icon")) {
            if (++i >= args.size()) {
                fail(QStringLiteral("--windows-icon needs a file name"));
                return false;
            }
            options->windowsIconFile = args[i];
        } else if (arg.startsWith(QLatin1Char('-')) || haveOutput) {
            // Catches unknown options and a second output folder alike. A folder whose name starts
            // with a dash has to be given as ./-name.
            fail(QStringLiteral("unexpected argument '%1'\nusage: asset_maker [OUTPUT_DIR] "
                                "[--contact-sheet FILE] [--desktop-icons DIR] [--windows-icon FILE]")
                     .arg(arg));
            return false;
        } else {
            options->outputDir = arg;
            haveOutput = true;
        }
    }
    return true;
}

// Opaque pictures are stored without an alpha channel, which makes them
// smaller. The PNG carries no text chunks or time stamps, so the same drawing
// always gives the same bytes.
bool isOpaque(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        // Reading pixels as QRgb needs a 32-bit format, which is why storedForm converts before it
        // asks.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

QImage storedForm(const QImage& image)
{
    QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    if (isOpaque(plain))
        plain = plain.convertToFormat(QImage::Format_RGB32);
    return plain;
}

bool writePng(const QImage& image, const QString& path)
{
    // QSaveFile does not create missing folders, so this has to come before open. mkpath also
    // succeeds when the folder already exists.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        fail(QStringLiteral("cannot write %1: cannot create folder %2").arg(path, folder));
        return false;
    }
    // QSaveFile keeps any earlier file intact until the new one is complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    QImageWriter writer(&file, "png");
    // For PNG the quality setting picks the zlib level; 0 asks for the smallest file.
    writer.setQuality(0);
    if (!writer.write(image)) {
        fail(QStringLiteral("cannot write %1: %2").arg(path, writer.errorString()));
        file.cancelWriting();
        return false;
    }
    // The new file takes its final name only in commit, so a write problem can still surface here.
    if (!file.commit()) {
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

// The application icon for the desktop's icon theme, one file per size: app_icon_<size>.png.
bool writeDesktopIcons(const QString& folder)
{
    for (const int size : desktopIconSizes) {
        const QString name = QStringLiteral("app_icon_%1.png").arg(size);
        if (!writePng(storedForm(drawDesktopIcon(size)), QDir(folder).filePath(name)))
            return false;
    }
    return true;
}

// The same icon for a Windows program's resources, every size in one ICO file.
bool writeWindowsIcon(const QString& path)
{
    std::vector<QImage> images;
    for (const int size : windowsIconSizes)
        images.push_back(storedForm(drawDesktopIcon(size)));
    const QByteArray icon = windowsIcon(images);
    QSaveFile file(path);
    // The order matters: an empty icon stops the chain before the file is opened, and commit runs
    // only after the full byte count was written. Otherwise an earlier icon file stays as it was.
    if (icon.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(icon) != icon.size() || !file.commit()) {
        fail(QStringLiteral("cannot write %1: %2").arg(path, icon.isEmpty() ? QStringLiteral("no icon made") : file.errorString()));
        return false;
    }
    return true;
}

// The call order is the order of the list, and so of the writes and of what the contact sheet
// receives.
PictureList drawEverything()
{
    PictureList pictures;
    addMenuBackgrounds(pictures);
    addGameBackground(pictures);
    addBlocks(pictures);
    addBoxes(pictures);
    addMoles(pictures);
    addDigits(pictures);
    addHud(pictures);
    addResultBoards(pictures);
    addIcons(pictures);
    addFeedback(pictures);
    return pictures;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is built, so this must come first.
    // Offscreen lets the tool run without a display; a value set by the user wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    Options options;
    if (!parseOptions(app.arguments(), &options))
        return 2;
    QString error;
    // Must follow the QGuiApplication, which Qt's font handling needs, and precede drawEverything,
    // since some pictures contain text.
    if (!Style::loadGameFont(&error)) {
        fail(error);
        return 1;
    }

    const PictureList pictures = drawEverything();
    const QDir outputDir(options.outputDir);
    for (const Picture& picture : pictures) {
        if (!writePng(storedForm(picture.image), outputDir.filePath(picture.fileName)))
            return 1;
    }
    // This path is relative to the working folder, not to the output folder.
    if (!options.contactSheet.isEmpty()
        && !writePng(makeContactSheet(pictures), options.contactSheet))
        return 1;
    if (!options.desktopIconDir.isEmpty() && !writeDesktopIcons(options.desktopIconDir))
        return 1;
    if (!options.windowsIconFile.isEmpty() && !writeWindowsIcon(options.windowsIconFile))
        return 1;
    // Counts the list only; the contact sheet and icon files are not included.
    std::printf("asset_maker: wrote %zu pictures to %s\n", pictures.size(),
        qPrintable(QDir::cleanPath(outputDir.absolutePath())));
    return 0;
}
