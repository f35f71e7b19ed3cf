#include "platform/asset_manifest.h"
#include "platform/asset_paths.h"
#include "platform/startup.h"
#include "support/asset_copy.h"
#include "support/test_support.h"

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

// The real game program copied into bin/ of a scratch folder, with the assets placed where a
// test asks: beside it, as a build folder has them, or in share/tunnix, as an installation has.
class PlacedGame {
public:
    PlacedGame()
    {
        QDir().mkpath(binDir());
        QFile::copy(QCoreApplication::applicationDirPath() + u'/' + programFileName(QStringLiteral("tunnix")), program());
        QFile::setPermissions(program(), QFile::permissions(program()) | QFileDevice::ExeOwner);
    }
    QString path() const { return m_dir.path(); }
    QString binDir() const { return path() + QStringLiteral("/bin"); }
    QString program() const { return binDir() + u'/' + programFileName(QStringLiteral("tunnix")); }
    QString besideFolder() const { return binDir() + QStringLiteral("/assets"); }
    QString installedFolder() const { return path() + QStringLiteral("/share/tunnix"); }

    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
        // The game's own error lines, without Qt's notes about the platform.
        std::vector<std::string> gameErrors() const
        {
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
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TUNNIX_EXIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(path());
        // Text mode, so lines end in a plain newline on Windows too.
        process.start(program, {}, QIODevice::ReadOnly | QIODevice::Text);
        Run result;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            result.err = QStringLiteral("the game did not finish within a minute");
            return result;
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err += QString::fromUtf8(process.readAllStandardError());
        return result;
    }

private:
    QTemporaryDir m_dir;
};

enum class Placement { beside,
    installed,
    both,
    installedThroughLink };

struct PlacementCase {
    const char* name;
    Placement placement;
};

void PrintTo(const PlacementCase& placement, std::ostream* out)
{
    *out << placement.name;
}

class AssetPathsTest : public ::testing::TestWithParam<PlacementCase> { };

// The game finds its assets beside itself (a build folder) or in ../share/tunnix (an
// installation), prefers the first when both exist, and still finds the installed ones when it
// is started through a link from another folder.
TEST_P(AssetPathsTest, TheGamePaintsAFrameWithTheAssetsFoundThere)
{
    PlacedGame game;
    const Placement placement = GetParam().placement;
    QString program = game.program();
    QString expected = game.installedFolder();
    if (placement == Placement::beside || placement == Placement::both) {
        copyAssets(game.besideFolder());
        expected = game.besideFolder();
    }
    if (placement != Placement::beside)
        copyAssets(game.installedFolder());
    if (placement == Placement::installedThroughLink) {
#ifdef Q_OS_WIN
        GTEST_SKIP() << "a link on Windows is a shortcut (.lnk), which the shell resolves before it starts the game";
#endif
        QDir().mkpath(game.path() + QStringLiteral("/links"));
        program = game.path() + QStringLiteral("/links/tunnix");
        ASSERT_TRUE(QFile::link(game.program(), program));
    }

    const PlacedGame::Run run = game.run(program);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The chat may add a console line about its connection; the game's own line must be there.
    EXPECT_TRUE(run.out.split(QLatin1Char('\n')).contains(QStringLiteral("tunnix: first frame painted with the assets in %1").arg(expected)))
        << run.out.toStdString() << run.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Places, AssetPathsTest,
    ::testing::Values(PlacementCase { "beside", Placement::beside }, PlacementCase { "installed", Placement::installed },
        PlacementCase { "both", Placement::both }, PlacementCase { "link", Placement::installedThroughLink }),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST(AssetPathsFailureTest, WithNoAssetsAnywhereTheGameNamesEveryPlaceItLooked)
{
    PlacedGame game;
    const PlacedGame::Run run = game.run(game.program());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out.toStdString(), "");
    EXPECT_EQ(run.gameErrors(), std::vector<std::string> { QStringLiteral("tunnix: no assets folder found (looked in %1, then %2)").arg(game.besideFolder(), game.installedFolder()).toStdString() });
}

TEST(AssetPathsFailureTest, ABrokenInstallationNamesTheFileTheFolderInUseAndThePlacesSearched)
{
    PlacedGame game;
    copyAssets(game.installedFolder());
    const QString missing = game.installedFolder() + QStringLiteral("/images/title.png");
    ASSERT_TRUE(QFile::remove(missing));

    const PlacedGame::Run run = game.run(game.program());
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::string> expected {
        QStringLiteral("tunnix: missing asset title.png (looked for %1)").arg(missing).toStdString(),
        QStringLiteral("tunnix: assets folder in use: %1 (looked in %2, then %1)")
            .arg(game.installedFolder(), game.besideFolder())
            .toStdString(),
    };
    EXPECT_EQ(run.gameErrors(), expected);
}

} // namespace
