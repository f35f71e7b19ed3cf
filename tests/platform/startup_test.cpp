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

// Keeps a PNG file's signature and header, which the start-up check reads, and ruins its pixel
// data, which only decoding reads.
void breakPixels(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qsizetype data = bytes.indexOf("IDAT");
    ASSERT_GT(data, 0) << path.toStdString();
    for (qsizetype index = data + 4; index < data + 200 && index < bytes.size() - 12; ++index)
        bytes[index] = char(0x5A);
    file.seek(0);
    file.write(bytes);
}

class StartupTest : public ::testing::Test {
protected:
    void TearDown() override { AssetPaths::setRoot({}); }

    struct Run {
        int exitCode = -1;
        QString errors;
    };
    // The game looks for its assets beside its executable, so this runs a copy of it next to the
    // (broken) assets folder.
    static Run runGame(const AssetCopy& assets)
    {
        const QString game = QFileInfo(assets.root()).path() + u'/' + programFileName(QStringLiteral("tunnix"));
        if (!QFile::exists(game)) {
            QFile::copy(QCoreApplication::applicationDirPath() + u'/' + programFileName(QStringLiteral("tunnix")), game);
            QFile::setPermissions(game, QFile::permissions(game) | QFileDevice::ExeOwner);
        }
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        // Text mode, so lines end in a plain newline on Windows too.
        process.start(game, {}, QIODevice::ReadOnly | QIODevice::Text);
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return { -1, QStringLiteral("the game was still running after 30 s") };
        }
        return { process.exitCode(), QString::fromUtf8(process.readAllStandardError()) };
    }

    AssetCopy copy;
};

TEST_F(StartupTest, TheShippedAssetsPassTheCheck)
{
    AssetPaths::setRoot(copy.root());
    EXPECT_EQ(Startup::checkAssets(), QStringList {});
}

TEST_F(StartupTest, AMissingFileIsNamedWithThePlaceItWasLookedFor)
{
    const QString missing = copy.root() + QStringLiteral("/images/game_block3.png");
    ASSERT_TRUE(QFile::remove(missing));
    ASSERT_TRUE(QFile::remove(copy.root() + QStringLiteral("/audio/intro.mp3")));
    AssetPaths::setRoot(copy.root());
    const QStringList problems = Startup::checkAssets();
    ASSERT_EQ(problems.size(), 2);
    EXPECT_TRUE(problems[0].contains(QStringLiteral("game_block3.png")));
    EXPECT_TRUE(problems[0].contains(missing)) << problems[0].toStdString();
    EXPECT_TRUE(problems[1].contains(QStringLiteral("intro.mp3")));
}

TEST_F(StartupTest, TheChatPanelsFontIsCheckedLikeEveryOtherFile)
{
    const QString missing = copy.root() + QStringLiteral("/fonts/NanumGothic.ttf");
    ASSERT_TRUE(QFile::remove(missing));
    AssetPaths::setRoot(copy.root());
    const QStringList problems = Startup::checkAssets();
    ASSERT_EQ(problems.size(), 1) << problems.join(u'|').toStdString();
    EXPECT_TRUE(problems[0].contains(missing)) << problems[0].toStdString();
}

TEST_F(StartupTest, AnImageThatCannotBeDecodedIsReported)
{
    QFile broken(copy.root() + QStringLiteral("/images/time.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("this is not a picture");
    broken.close();
    AssetPaths::setRoot(copy.root());
    const QStringList problems = Startup::checkAssets();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].startsWith(QStringLiteral("unreadable image time.png"))) << problems[0].toStdString();
}

// The title's decoding starts before the check; a missing title is still the check's one message.
TEST_F(StartupTest, TheGameExitsWithTheMessageBeforeAnyWindowOpens)
{
    for (const char* name : { "menu_button.png", "title.png" }) {
        SCOPED_TRACE(name);
        const AssetCopy assets;
        const QString path = assets.root() + QStringLiteral("/images/") + QString::fromLatin1(name);
        ASSERT_TRUE(QFile::remove(path));
        const Run run = runGame(assets);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.contains(QStringLiteral("missing asset %1").arg(QString::fromLatin1(name)))) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(path));
        EXPECT_FALSE(run.errors.contains(QStringLiteral("cannot decode"))) << run.errors.toStdString();
    }
}

TEST_F(StartupTest, BrokenPixelsBehindAGoodHeaderPassTheCheckButNotTheDecoding)
{
    breakPixels(copy.root() + QStringLiteral("/images/game_block3.png"));
    AssetPaths::setRoot(copy.root());
    EXPECT_EQ(Startup::checkAssets(), QStringList {}) << "the check reads headers only";
    EXPECT_TRUE(QImage(copy.root() + QStringLiteral("/images/game_block3.png")).isNull());
}

// Pixels that turn out undecodable end the game with the file named and status 1: a picture of
// the first screen before the window opens, any other once the worker threads reach it.
TEST_F(StartupTest, ThePicturesPixelsAreDecodedSoonerOrLaterAndAFailureEndsTheGame)
{
    for (const char* name : { "title.png", "game_block3.png", "game_over.png" }) {
        SCOPED_TRACE(name);
        const AssetCopy assets;
        const QString path = assets.root() + QStringLiteral("/images/") + QString::fromLatin1(name);
        breakPixels(path);
        const Run run = runGame(assets);
        EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QStringLiteral("tunnix: cannot decode image ") + path)) << run.errors.toStdString();
    }
}

// A start that fails while worker threads decode pictures ends every time, not just usually: on
// Windows the program could end while a worker was still on its way out and then wait for ever
// in the runtime's last clean-up, about one start in five, its message already printed.
TEST_F(StartupTest, AFailedStartEndsEveryTime)
{
    struct Case {
        const char* what;
        void (*spoil)(const QString& images);
    };
    const Case cases[] = {
        { "a missing picture, found by the check while the title decodes",
            [](const QString& images) { ASSERT_TRUE(QFile::remove(images + QStringLiteral("/menu_button.png"))); } },
        { "the title's pixels, found when its decoding ends",
            [](const QString& images) { breakPixels(images + QStringLiteral("/title.png")); } },
    };
    constexpr int starts = 12;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const AssetCopy assets;
        test.spoil(assets.root() + QStringLiteral("/images"));
        for (int start = 1; start <= starts; ++start) {
            const Run run = runGame(assets);
            ASSERT_EQ(run.exitCode, 1) << "start " << start << " of " << starts << ": " << run.errors.toStdString();
        }
    }
}

TEST_F(StartupTest, AMissingAssetsFolderIsOneMessageNamingThePlace)
{
    const QString nowhere = QFileInfo(copy.root()).path() + QStringLiteral("/no_such_folder");
    AssetPaths::setRoot(nowhere);
    EXPECT_EQ(Startup::checkAssets(), QStringList { QStringLiteral("no assets folder found (looked in %1)").arg(nowhere) });
}

}
