/*
 * Checks how the game deals with missing, damaged or differently placed assets, working on
 * temporary copies so that the real files stay intact. Some tests point the asset root at a copy
 * and call the start-up check within the test process. Others run a copy of the game program as a
 * child process and judge it by its exit code and output. The asset root is state shared by the
 * whole process, so the fixture resets it after each test. The placement tests ask the game to
 * quit after its first frame, which lets a successful start end by itself.
 */
#include "platform/asset_manifest.h"
#include "platform/asset_paths.h"
#include "platform/startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Copies the real assets tree (every folder in it) into a folder a test may break.
void copyAssets(const QString& target)
{
    const QString source = QCoreApplication::applicationDirPath() + QStringLiteral("/assets");
    // Following links keeps the walk going when the assets or a folder among them are linked into
    // the build folder.
    QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (files.hasNext()) {
        const QString file = files.next();
        // Cutting off the source path leaves a remainder with its leading slash, such as
        // /images/time.png, which can be appended to the target directly.
        const QString copy = target + file.mid(source.size());
        // QFile::copy does not create folders, so the parent has to exist first. For a folder
        // already there, mkpath simply succeeds.
        QDir().mkpath(QFileInfo(copy).path());
        QFile::copy(file, copy);
    }
}

// A copy of the real assets folder that a test may break.
class AssetCopy {
public:
    // The temporary folder is a member and therefore exists before this body runs, which makes
    // root() usable here. It is deleted with its contents when the object goes.
    AssetCopy() { copyAssets(root()); }
    QString root() const { return m_dir.path() + QStringLiteral("/assets"); }

private:
    QTemporaryDir m_dir;
};

// Keeps a PNG file's signature and header, which the start-up check reads, and ruins its pixel
// data, which only decoding reads.
void breakPixels(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // IDAT is the type name of a PNG's pixel data chunk, and the header chunk comes before it. A
    // result of -1 means the name was not found.
    const qsizetype data = bytes.indexOf("IDAT");
    ASSERT_GT(data, 0) << path.toStdString();
    // Starts behind the four letters of the chunk name and overwrites at most 196 bytes. The last
    // 12 bytes of the file, the length of the closing IEND chunk, are left alone.
    for (qsizetype index = data + 4; index < data + 200 && index < bytes.size() - 12; ++index)
        bytes[index] = char(0x5A);
    // Reading moved the position to the end. The size has not changed, so writing from the start
    // replaces the old content exactly.
    file.seek(0);
    file.write(bytes);
}

class StartupCheckTest : public ::testing::Test {
protected:
    // The root set by one test would otherwise still point into its deleted folder when the next
    // test runs.
    void TearDown() override { AssetPaths::setRoot({}); }

    struct Run {
        // Stays -1 unless a real exit code is read, so it cannot be mistaken for success or for
        // the game's own status 1.
        int exitCode = -1;
        QString errors;
    };
    // The game looks for its assets beside its executable, so this runs a copy of it next to the
    // (broken) assets folder.
    static Run runGame(const AssetCopy& assets)
    {
        const QString game = QFileInfo(assets.root()).path() + QStringLiteral("/tunnix");
        // A second run on the same asset copy reuses the program already placed there.
        if (!QFile::exists(game)) {
            QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/tunnix"), game);
            // Adds the owner's right to execute, without which the copy could not be started.
            QFile::setPermissions(game, QFile::permissions(game) | QFileDevice::ExeOwner);
        }
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the child run on a machine without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(game, {});
        if (!process.waitForFinished(30000)) {
            process.kill();
            // Waits for the killed child to end before its process object is destroyed.
            process.waitForFinished();
            return { -1, QStringLiteral("the game was still running after 30 s") };
        }
        return { process.exitCode(), QString::fromUtf8(process.readAllStandardError()) };
    }

    // The test framework builds a new fixture for each test, so damage done here does not carry
    // over to the next one.
    AssetCopy copy;
};

TEST_F(StartupCheckTest, TheShippedAssetsPassTheCheck)
{
    AssetPaths::setRoot(copy.root());
    EXPECT_EQ(Startup::checkAssets(), QStringList {});
}

TEST_F(StartupCheckTest, AMissingFileIsNamedWithThePlaceItWasLookedFor)
{
    const QString missing = copy.root() + QStringLiteral("/images/game_block3.png");
    ASSERT_TRUE(QFile::remove(missing));
    ASSERT_TRUE(QFile::remove(copy.root() + QStringLiteral("/audio/intro.mp3")));
    AssetPaths::setRoot(copy.root());
    const QStringList problems = Startup::checkAssets();
    // Exactly two problems, the image before the audio file, although both are found in a single
    // pass: the check goes on after the first missing file.
    ASSERT_EQ(problems.size(), 2);
    EXPECT_TRUE(problems[0].contains(QStringLiteral("game_block3.png")));
    EXPECT_TRUE(problems[0].contains(missing)) << problems[0].toStdString();
    EXPECT_TRUE(problems[1].contains(QStringLiteral("intro.mp3")));
}

TEST_F(StartupCheckTest, TheChatPanelsFontIsCheckedLikeEveryOtherFile)
{
    const QString missing = copy.root() + QStringLiteral("/fonts/NanumGothic.ttf");
    ASSERT_TRUE(QFile::remove(missing));
    AssetPaths::setRoot(copy.root());
    const QStringList problems = Startup::checkAssets();
    ASSERT_EQ(problems.size(), 1) << problems.join(u'|').toStdString();
    EXPECT_TRUE(problems[0].contains(missing)) << problems[0].toStdString();
}

TEST_F(StartupCheckTest, AnImageThatCannotBeDecodedIsReported)
{
    QFile broken(copy.root() + QStringLiteral("/images/time.png"));
    // Truncating removes the whole picture, signature included. The file still exists, so it must
    // be reported as unreadable and not as missing.
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("this is not a picture");
    // Closing writes out the buffered text, so the check reads the new content.
    broken.close();
    AssetPaths::setRoot(copy.root());
    const QStringList problems = Startup::checkAssets();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].startsWith(QStringLiteral("unreadable image time.png"))) << problems[0].toStdString();
}

TEST_F(StartupCheckTest, TheGameExitsWithTheMessageBeforeAnyWindowOpens)
{
    ASSERT_TRUE(QFile::remove(copy.root() + QStringLiteral("/images/menu_button.png")));
    // The child finds the broken folder by its own location; the asset root of the test process
    // has no influence on it.
    const Run run = runGame(copy);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("missing asset menu_button.png"))) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(copy.root() + QStringLiteral("/images/menu_button.png")));
}

TEST_F(StartupCheckTest, BrokenPixelsBehindAGoodHeaderPassTheCheckButNotTheDecoding)
{
    breakPixels(copy.root() + QStringLiteral("/images/game_block3.png"));
    AssetPaths::setRoot(copy.root());
    EXPECT_EQ(Startup::checkAssets(), QStringList {}) << "the check reads headers only";
    EXPECT_TRUE(QImage(copy.root() + QStringLiteral("/images/game_block3.png")).isNull());
}

// Pixels that turn out undecodable end the game with the file named and status 1: a picture of
// the first screen before the window opens, any other once the worker threads reach it.
TEST_F(StartupCheckTest, ThePicturesPixelsAreDecodedSoonerOrLaterAndAFailureEndsTheGame)
{
    for (const char* name : { "title.png", "game_block3.png", "game_over.png" }) {
        SCOPED_TRACE(name);
        // A new copy for each picture keeps one broken file per run, so the error can be matched
        // to that file.
        const AssetCopy assets;
        const QString path = assets.root() + QStringLiteral("/images/") + QString::fromLatin1(name);
        breakPixels(path);
        // This run is not asked to quit after a frame, so the game keeps going until the bad
        // picture is reached or the 30 s limit expires.
        const Run run = runGame(assets);
        EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QStringLiteral("tunnix: cannot decode image ") + path)) << run.errors.toStdString();
    }
}

TEST_F(StartupCheckTest, AMissingAssetsFolderIsOneMessageNamingThePlace)
{
    // A sibling of the real copy that is never created. Its absence must give one message, not one
    // for each file that would be in it.
    const QString nowhere = QFileInfo(copy.root()).path() + QStringLiteral("/no_such_folder");
    AssetPaths::setRoot(nowhere);
    EXPECT_EQ(Startup::checkAssets(), QStringList { QStringLiteral("no assets folder found (looked in %1)").arg(nowhere) });
}

// The real game program copied into bin/ of a scratch folder, with the assets placed where a
// test asks: beside it, as a build folder has them, or in share/tunnix, as an installation has.
class PlacedGame {
public:
    PlacedGame()
    {
        QDir().mkpath(binDir());
        QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/tunnix"), program());
        // The program has to be executable by its owner before a child process can be started from
        // it.
        QFile::setPermissions(program(), QFile::permissions(program()) | QFileDevice::ExeOwner);
    }
    QString path() const { return m_dir.path(); }
    QString binDir() const { return path() + QStringLiteral("/bin"); }
    QString program() const { return binDir() + QStringLiteral("/tunnix"); }
    QString besideFolder() const { return binDir() + QStringLiteral("/assets"); }
    // Seen from bin/ this is ../share/tunnix. The asset folders, such as images, lie directly in
    // it, with no assets level between.
    QString installedFolder() const { return path() + QStringLiteral("/share/tunnix"); }

    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
        // The game's own error lines, without Qt's notes about the platform.
        std::vector<std::string> gameErrors() const
        {
            // The prefix is matched at the start of a line, so platform notes that Qt writes to
            // the same stream are dropped.
            std::vector<std::string> lines;
            for (const QString& line : err.split(QLatin1Char('\n'))) {
                if (line.startsWith(QStringLiteral("tunnix: ")))
                    lines.push_back(line.toStdString());
            }
            return lines;
        }
    };
    // Starts the game (or a link to it) from the scratch folder, asking it to quit once it has
    // painted its first frame.
    Run run(const QString& program) const
    {
        // The parameter hides the member function of the same name, so a link can be started in
        // place of the program itself.
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TUNNIX_EXIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        // The working directory is the parent of bin/, so the game cannot rely on being started
        // from its own folder to find assets.
        process.setWorkingDirectory(path());
        process.start(program, {});
        Run result;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            result.err = QStringLiteral("the game did not finish within a minute");
            return result;
        }
        // After a crash the exit code has no meaning, so -1 is reported in its place.
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err += QString::fromUtf8(process.readAllStandardError());
        return result;
    }

private:
    QTemporaryDir m_dir;
};

enum class Placement { beside, installed, both, installedThroughLink };

struct PlacementCase {
    const char* name;
    Placement placement;
};

// The test framework finds this overload through the argument's namespace and prints the case's
// name where it would otherwise dump the raw bytes of the struct.
void PrintTo(const PlacementCase& placement, std::ostream* out)
{
    *out << placement.name;
}

class AssetPlacementTest : public ::testing::TestWithParam<PlacementCase> { };

// The game finds its assets beside itself (a build folder) or in ../share/tunnix (an
// installation), prefers the first when both exist, and still finds the installed ones when it
// is started through a link from another folder.
TEST_P(AssetPlacementTest, TheGamePaintsAFrameWithTheAssetsFoundThere)
{
    PlacedGame game;
    const Placement placement = GetParam().placement;
    QString program = game.program();
    // The installed folder is the default answer, and the assets beside the program replace it
    // whenever they exist. With both placements both folders are filled, yet the beside folder is
    // expected, which proves the preference.
    QString expected = game.installedFolder();
    if (placement == Placement::beside || placement == Placement::both) {
        copyAssets(game.besideFolder());
        expected = game.besideFolder();
    }
    if (placement != Placement::beside)
        copyAssets(game.installedFolder());
    if (placement == Placement::installedThroughLink) {
        QDir().mkpath(game.path() + QStringLiteral("/links"));
        program = game.path() + QStringLiteral("/links/tunnix");
        // The link stands in links/ while the program stays in bin/, so the path used to start the
        // game differs from where the program really is.
        ASSERT_TRUE(QFile::link(game.program(), program));
    }

    const PlacedGame::Run run = game.run(program);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The chat may add a console line about its connection; the game's own line must be there.
    EXPECT_TRUE(run.out.split(QLatin1Char('\n')).contains(QStringLiteral("tunnix: first frame painted with the assets in %1").arg(expected)))
        << run.out.toStdString() << run.err.toStdString();
}

// The short names become the suffixes of the test names and so must be unique.
INSTANTIATE_TEST_SUITE_P(Places, AssetPlacementTest,
    ::testing::Values(PlacementCase { "beside", Placement::beside }, PlacementCase { "installed", Placement::installed },
        PlacementCase { "both", Placement::both }, PlacementCase { "link", Placement::installedThroughLink }),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST(AssetPlacementFailureTest, WithNoAssetsAnywhereTheGameNamesEveryPlaceItLooked)
{
    PlacedGame game;
    const PlacedGame::Run run = game.run(game.program());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out.toStdString(), "");
    // Nothing was copied, so the one line must list both folders in search order, the one beside
    // the program first. Comparing the whole list also rules out further error lines from the
    // game.
    EXPECT_EQ(run.gameErrors(), std::vector<std::string> { QStringLiteral("tunnix: no assets folder found (looked in %1, then %2)")
                                                            .arg(game.besideFolder(), game.installedFolder())
                                                            .toStdString() });
}

TEST(AssetPlacementFailureTest, ABrokenInstallationNamesTheFileTheFolderInUseAndThePlacesSearched)
{
    PlacedGame game;
    copyAssets(game.installedFolder());
    const QString missing = game.installedFolder() + QStringLiteral("/images/title.png");
    ASSERT_TRUE(QFile::remove(missing));

    const PlacedGame::Run run = game.run(game.program());
    EXPECT_EQ(run.exitCode, 1);
    // The folder exists, so the search succeeds and a single file is the problem. The second line
    // uses %1 twice, once as the folder in use and once as the last place searched, because the
    // folder beside the program was tried first.
    const std::vector<std::string> expected {
        QStringLiteral("tunnix: missing asset title.png (looked for %1)").arg(missing).toStdString(),
        QStringLiteral("tunnix: assets folder in use: %1 (looked in %2, then %1)")
            .arg(game.installedFolder(), game.besideFolder())
            .toStdString(),
    };
    EXPECT_EQ(run.gameErrors(), expected);
}

TEST(AssetManifestTest, ListsEveryDigitAndTheFilesTheGameShows)
{
    const QStringList& images = AssetManifest::images();
    // Covers 0.png to 9.png, one picture for each digit.
    for (int digit = 0; digit <= 9; ++digit)
        EXPECT_TRUE(images.contains(QString::number(digit) + QStringLiteral(".png")));
    for (const char* name :
        { "title.png", "game_background.png", "mole_character_jump.png", "blue_box.png", "dot.png", "minus.png" })
        EXPECT_TRUE(images.contains(QString::fromLatin1(name))) << name;
}

}
