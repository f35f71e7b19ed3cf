#include "platform/AssetManifest.h"
#include "platform/AssetPaths.h"
#include "platform/Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A copy of the real assets folder that a test may break.
class AssetCopy {
public:
    AssetCopy()
    {
        const QString source = QCoreApplication::applicationDirPath() + QStringLiteral("/assets");
        for (const QString& folder : { QStringLiteral("images"), QStringLiteral("audio"), QStringLiteral("fonts") }) {
            QDir().mkpath(root() + QLatin1Char('/') + folder);
            const QDir from(source + QLatin1Char('/') + folder);
            for (const QString& name : from.entryList(QDir::Files))
                QFile::copy(from.filePath(name), root() + QLatin1Char('/') + folder + QLatin1Char('/') + name);
        }
    }
    QString root() const { return m_dir.path() + QStringLiteral("/assets"); }

private:
    QTemporaryDir m_dir;
};

class StartupCheckTest : public ::testing::Test {
protected:
    void TearDown() override { AssetPaths::setRoot({}); }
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
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("this is not a picture");
    broken.close();
    AssetPaths::setRoot(copy.root());
    const QStringList problems = Startup::checkAssets();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].startsWith(QStringLiteral("unreadable image time.png"))) << problems[0].toStdString();
}

TEST_F(StartupCheckTest, TheGameExitsWithTheMessageBeforeAnyWindowOpens)
{
    // The game looks for its assets beside its executable, so run a copy of it next to a
    // broken assets folder.
    const QString gameDir = QFileInfo(copy.root()).path();
    const QString game = gameDir + QStringLiteral("/tunnix");
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/tunnix"), game));
    QFile::setPermissions(game, QFile::permissions(game) | QFileDevice::ExeOwner);
    ASSERT_TRUE(QFile::remove(copy.root() + QStringLiteral("/images/menu_button.png")));

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(game, {});
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 1);
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("missing asset menu_button.png"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(copy.root() + QStringLiteral("/images/menu_button.png")));
}

TEST(AssetManifestTest, ListsEveryDigitAndTheFilesTheGameShows)
{
    const QStringList& images = AssetManifest::images();
    for (int digit = 0; digit <= 9; ++digit)
        EXPECT_TRUE(images.contains(QString::number(digit) + QStringLiteral(".png")));
    for (const char* name : { "title.png", "game_background.png", "mole_character_jump.png", "blue_box.png", "dot.png" })
        EXPECT_TRUE(images.contains(QString::fromLatin1(name))) << name;
}

}
