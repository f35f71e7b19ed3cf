/*
 * Checks background music in two ways. The fixture tests drive a real owner and judge it by the
 * console lines it writes, while the last test reads the calls that a recorder noted. In both, a
 * problem that comes up again must not cost a second line.
 */
#include "platform/asset_paths.h"
#include "support/console_capture.h"
#include "support/gameplay_support.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <gtest/gtest.h>
#include <limits>

namespace {

// An owner as the game's own, with Qt Multimedia behind it, made fresh for each test.
class BackgroundMusicOnThisMachineTest : public ::testing::Test {
protected:
    // Runs even when a failed assertion has ended the test body early, so playback stops before
    // the members are destroyed.
    void TearDown() override { music.stop(); }

    ConsoleCapture console;
    BackgroundMusic music;
};

TEST_F(BackgroundMusicOnThisMachineTest, WithoutAnAudioDeviceTheGameGoesOnAfterOneConsoleLine)
{
    // Only a machine without an output device can show this case.
    if (!QMediaDevices::defaultAudioOutput().isNull())
        GTEST_SKIP() << "this machine can play sound";
    music.play(QStringLiteral("intro.mp3"), 0.5);
    music.play(QStringLiteral("intro.mp3"), 0.5);
    // A stop between plays must not make the owner report the same missing device again.
    music.stop();
    music.play(QStringLiteral("intro.mp3"), 0.5);
    ASSERT_EQ(console.lines().size(), 1) << console.lines().join('\n').toStdString();
    EXPECT_TRUE(console.lines()[0].contains(QStringLiteral("no audio output device")));
}

TEST_F(BackgroundMusicOnThisMachineTest, AMissingFileIsNamedOnceAndPlaysNothing)
{
    // There is no skip here, so the missing file must be reported with or without an audio device.
    music.play(QStringLiteral("no_such_track.mp3"), 0.5);
    music.play(QStringLiteral("no_such_track.mp3"), 0.5);
    ASSERT_EQ(console.lines().size(), 1);
    EXPECT_TRUE(console.lines()[0].contains(AssetPaths::audio(QStringLiteral("no_such_track.mp3"))));
}

TEST(BackgroundMusicTest, PlaysTheAssetInALoopAtItsVolumeAndBringsABadVolumeIntoRange)
{
    ConsoleCapture console;
    MusicRecorder recorder;
    auto& music = recorder.owner;
    // Pairs of the volume asked for and the volume used: 1.5 becomes 1.0 and -0.2 becomes 0.0. NaN
    // needs its own row because comparisons with it are false, so a plain clamp would let it
    // through.
    const std::vector<std::pair<double, double>> volumes {
        { 0.5, 0.5 },
        { 0.0, 0.0 },
        { 1.0, 1.0 },
        { 1.5, 1.0 },
        { -0.2, 0.0 },
        { std::numeric_limits<double>::quiet_NaN(), 0.0 },
    };
    for (const auto& [asked, used] : volumes)
        music.play(QStringLiteral("intro.mp3"), asked);
    music.stop();
    // Six plays and one stop make seven calls; a fatal check here keeps the indexing below within
    // the list.
    ASSERT_EQ(recorder.calls.size(), volumes.size() + 1);
    for (size_t index = 0; index < volumes.size(); ++index) {
        EXPECT_EQ(recorder.calls[index].path, AssetPaths::audio(QStringLiteral("intro.mp3")));
        EXPECT_TRUE(recorder.calls[index].loop);
        EXPECT_EQ(recorder.calls[index].volume, volumes[index].second) << "asked for " << volumes[index].first;
    }
    EXPECT_EQ(recorder.calls.back().action, QStringLiteral("stop"));
    ASSERT_EQ(console.lines().size(), 1) << "one line for the kind of problem, not one per call";
    EXPECT_TRUE(console.lines()[0].contains(QStringLiteral("volume 1.5")));
}

}
