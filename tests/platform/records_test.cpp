#include "platform/records.h"
#include "support/console_capture.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

// A folder of real files for one test.
class RecordsFileTest : public ::testing::Test {
protected:
    QString path(const QString& name = QStringLiteral("Tunnix.ini")) const { return m_folder.filePath(name); }

    void write(const QByteArray& bytes, const QString& name = QStringLiteral("Tunnix.ini")) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray read(const QString& name = QStringLiteral("Tunnix.ini")) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static Records::Result success(double seconds) { return { true, seconds, Records::deepestRow }; }
    static Records::Result timeOut(int depth) { return { false, 60.0, depth }; }

    ConsoleCapture console;

private:
    QTemporaryDir m_folder;
};

TEST_F(RecordsFileTest, AMissingFileStartsWithNoRecordAndOneLineThenTheFirstResultIsKeptForTheNextRun)
{
    {
        Records records(path());
        EXPECT_FALSE(records.fastestSeconds());
        EXPECT_FALSE(records.greatestDepth());
        EXPECT_TRUE(records.soundOn());
        ASSERT_EQ(console.lines().size(), 1);
        EXPECT_TRUE(console.lines()[0].contains(path())) << console.lines()[0].toStdString();

        const Records::News news = records.submit(success(47.25));
        EXPECT_FALSE(news.any()) << "a first result sets a record; there was none to beat";
        records.setSoundOn(false);
    }
    console.clear();
    Records nextRun(path());
    EXPECT_EQ(nextRun.fastestSeconds(), 47.25);
    EXPECT_EQ(nextRun.greatestDepth(), 100);
    EXPECT_FALSE(nextRun.soundOn());
    EXPECT_TRUE(console.lines().isEmpty()) << "a good file is read without a word";
}

struct Step {
    Records::Result result;
    bool fasterTime;
    bool deeperDig;
    std::optional<double> fastest;
    std::optional<int> deepest;
};

// One player's evening: what each game beats and what the records hold afterwards.
TEST_F(RecordsFileTest, KeepsTheFastestTimeAndTheGreatestDepthAndSaysWhichOneFell)
{
    const Step evening[] = {
        { timeOut(0), false, false, std::nullopt, std::nullopt }, // never dug: nothing to keep
        { timeOut(12), false, false, std::nullopt, 12 },
        { timeOut(9), false, false, std::nullopt, 12 },
        { timeOut(31), false, true, std::nullopt, 31 },
        { timeOut(31), false, false, std::nullopt, 31 }, // a tie beats nothing
        { success(58.5), true, true, 58.5, 100 }, // the first time to the bottom: both are news
        { success(61.0), false, false, 58.5, 100 },
        { success(44.75), true, false, 44.75, 100 },
        { timeOut(99), false, false, 44.75, 100 },
        { { true, -3.0, 100 }, false, false, 44.75, 100 }, // a nonsense time is ignored
    };
    Records records(path());
    for (size_t index = 0; index < std::size(evening); ++index) {
        SCOPED_TRACE(index);
        const Step& step = evening[index];
        const Records::News news = records.submit(step.result);
        EXPECT_EQ(news.fasterTime, step.fasterTime);
        EXPECT_EQ(news.deeperDig, step.deeperDig);
        EXPECT_EQ(records.fastestSeconds(), step.fastest);
        EXPECT_EQ(records.greatestDepth(), step.deepest);
        const Records reread(path());
        EXPECT_EQ(reread.fastestSeconds(), step.fastest) << "what is kept is on disk at once";
        EXPECT_EQ(reread.greatestDepth(), step.deepest);
    }
}

struct Damage {
    const char* name;
    QByteArray bytes;
};

class RecordsDamagedFileTest : public RecordsFileTest, public ::testing::WithParamInterface<Damage> { };

// A damaged file: no record, sound on, one line; the damaged bytes are kept beside a fresh file.
TEST_P(RecordsDamagedFileTest, StartsWithNoRecordKeepsTheDamagedBytesAndWritesAFreshFile)
{
    const QByteArray damaged = GetParam().bytes;
    write(damaged);
    Records records(path());
    EXPECT_FALSE(records.fastestSeconds());
    EXPECT_FALSE(records.greatestDepth());
    EXPECT_TRUE(records.soundOn());
    ASSERT_EQ(console.lines().size(), 1);
    EXPECT_TRUE(console.lines()[0].contains(QStringLiteral("damaged"))) << console.lines()[0].toStdString();
    EXPECT_EQ(read(QStringLiteral("Tunnix.ini.damaged")), damaged);

    records.submit({ false, 60.0, 7 });
    EXPECT_EQ(Records(path()).greatestDepth(), 7);
    EXPECT_EQ(console.lines().size(), 1) << "the fresh file is written without a word";
}

// Bytes with a NUL among them, so their length is that of the array, not of a C string.
constexpr char binaryBytes[] = "\x00\x01\x02\xff\xfe garbage \n[[[ ===\n";

// The text as a Windows editor saves "Unicode": UTF-16, little-endian, after a byte order mark.
QByteArray utf16(const char* text)
{
    QByteArray bytes("\xFF\xFE");
    for (const char* character = text; *character; ++character)
        bytes.append(*character).append('\0');
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(Records, RecordsDamagedFileTest,
    ::testing::Values(Damage { "binary", QByteArray(binaryBytes, sizeof binaryBytes - 1) },
        Damage { "broken_section", "[records\nfastestSeconds=40\n" },
        Damage { "time_not_a_number", "[records]\nfastestSeconds=fast\n" },
        Damage { "time_negative", "[records]\nfastestSeconds=-5\n" },
        Damage { "time_infinite", "[records]\nfastestSeconds=inf\n" },
        Damage { "depth_past_the_bottom", "[records]\ngreatestDepth=250\n" },
        Damage { "depth_fraction", "[records]\ngreatestDepth=12.5\n" },
        Damage { "sound_neither_on_nor_off", "[sound]\non=loud\n" },
        Damage { "someone_elses_file", "[window]\nwidth=800\n" },
        Damage { "utf16_records", utf16("[records]\r\ngreatestDepth=12\r\n") },
        Damage { "utf16_byte_order_mark_alone", utf16("\r\n") },
        // A comment in EUC-KR beside good values: not the file the game wrote.
        Damage { "euc_kr_comment", "; \xB1\xE2\xB7\xCF\n[records]\ngreatestDepth=12\n" }),
    [](const auto& info) { return std::string(info.param.name); });

// A file with nothing in it holds no record and says so in one line; there is nothing to keep
// aside, and the first result writes it afresh.
TEST_F(RecordsFileTest, AnEmptyFileGivesOneLineAndTheFirstResultFillsIt)
{
    const std::pair<const char*, QByteArray> emptyFiles[] = {
        { "no bytes", QByteArray() },
        { "white space", "\n  \r\n\t\n" },
        { "a UTF-8 byte order mark alone", "\xEF\xBB\xBF\n" },
    };
    for (const auto& [name, bytes] : emptyFiles) {
        SCOPED_TRACE(name);
        console.clear();
        write(bytes);
        Records records(path());
        EXPECT_FALSE(records.fastestSeconds());
        EXPECT_FALSE(records.greatestDepth());
        ASSERT_EQ(console.lines().size(), 1);
        EXPECT_EQ(console.lines()[0], QStringLiteral("records: %1 is empty; starting with no record").arg(path()));
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("Tunnix.ini.damaged"))));
        records.submit(timeOut(4));
        EXPECT_EQ(Records(path()).greatestDepth(), 4);
        EXPECT_EQ(console.lines().size(), 1) << console.lines().join(u'|').toStdString();
    }
}

// The game writes UTF-8, with or without a byte order mark: both read without a word.
TEST_F(RecordsFileTest, AUtf8FileWithAByteOrderMarkIsReadLikeOneWithout)
{
    write("\xEF\xBB\xBF[records]\ngreatestDepth=12\n");
    Records records(path());
    EXPECT_EQ(records.greatestDepth(), 12);
    EXPECT_TRUE(console.lines().isEmpty());
}

// A folder where the file should be: it can be neither read nor written. One line, and this
// run's records still count in memory.
TEST_F(RecordsFileTest, APathThatIsAFolderGivesOneLineAndTheRunKeepsItsRecordsInMemory)
{
    ASSERT_TRUE(QDir().mkpath(path()));
    Records records(path());
    ASSERT_EQ(console.lines().size(), 1);
    EXPECT_TRUE(console.lines()[0].contains(QStringLiteral("cannot read"))) << console.lines()[0].toStdString();

    records.submit(success(50.0));
    records.submit(success(40.0));
    records.setSoundOn(false);
    EXPECT_EQ(records.fastestSeconds(), 40.0);
    EXPECT_FALSE(records.soundOn());
    EXPECT_EQ(console.lines().size(), 1) << "one line for the whole run";
}

// The settings folder cannot be made: a regular file stands where a folder should be.
TEST_F(RecordsFileTest, AnUnwritableLocationGivesOneLineAndTheRunKeepsItsRecordsInMemory)
{
    write("not a folder", QStringLiteral("blocker"));
    const QString inside = path(QStringLiteral("blocker")) + QStringLiteral("/Tunnix/Tunnix.ini");
    Records records(inside);
    ASSERT_EQ(console.lines().size(), 1);
    EXPECT_TRUE(console.lines()[0].contains(QStringLiteral("cannot keep"))) << console.lines()[0].toStdString();

    EXPECT_FALSE(records.submit(timeOut(20)).any());
    EXPECT_TRUE(records.submit(timeOut(30)).deeperDig);
    EXPECT_EQ(records.greatestDepth(), 30);
    EXPECT_EQ(console.lines().size(), 1);
    EXPECT_EQ(read(QStringLiteral("blocker")), QByteArray("not a folder")) << "nothing in the way is harmed";
}

// A file that was fine at start-up and can no longer be written: one line at the first save.
TEST_F(RecordsFileTest, AFileThatCanNoLongerBeWrittenCostsOneLineAtTheFirstSave)
{
    write("[records]\ngreatestDepth=10\n", QStringLiteral("Tunnix.ini"));
    const QString folderPath = path(QStringLiteral("settings"));
    ASSERT_TRUE(QDir().mkpath(folderPath));
    ASSERT_TRUE(QFile::copy(path(), folderPath + QStringLiteral("/Tunnix.ini")));
    Records records(folderPath + QStringLiteral("/Tunnix.ini"));
    EXPECT_EQ(records.greatestDepth(), 10);
    ASSERT_TRUE(console.lines().isEmpty());

    // The folder is replaced by a regular file of the same name while the game runs.
    ASSERT_TRUE(QDir(folderPath).removeRecursively());
    write("in the way", QStringLiteral("settings"));
    EXPECT_TRUE(records.submit(timeOut(11)).deeperDig);
    EXPECT_TRUE(records.submit(timeOut(12)).deeperDig);
    EXPECT_EQ(records.greatestDepth(), 12);
    ASSERT_EQ(console.lines().size(), 1);
    EXPECT_TRUE(console.lines()[0].contains(QStringLiteral("cannot write"))) << console.lines()[0].toStdString();
}

TEST_F(RecordsFileTest, TheDefaultFileLiesInTheUsersSettingsLocation)
{
    // The test program points the user's settings location at a scratch folder.
    QSettings probe(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tunnix"), QStringLiteral("Tunnix"));
    EXPECT_EQ(Records::defaultFilePath(), probe.fileName());
    EXPECT_TRUE(Records::defaultFilePath().endsWith(QStringLiteral("/Tunnix/Tunnix.ini")));
    EXPECT_FALSE(Records::defaultFilePath().startsWith(QDir::homePath() + QStringLiteral("/.config")))
        << "tests never touch the player's own records";
}

}
