/*
 * Drives the shared SoundEffects object and checks what it starts. The rules tests put a recorder
 * in its place of output, move the clock by hand through nowMs, and then read back which file
 * started, when and on which voice. The two tests on this machine pass a null backend instead and
 * count the console lines that follow. Since the object outlives each test, they call
 * installSilentSoundEffects() before their assertions on those lines, because a failed ASSERT
 * returns at once.
 */
#include "platform/asset_paths.h"
#include "platform/background_music.h"
#include "platform/records.h"
#include "platform/sound_effects.h"
#include "platform/sound_switch.h"
#include "support/console_capture.h"
#include "support/scratch_settings.h"
#include "support/sound_recorder.h"

#include <QAudioDevice>
#include <QDir>
#include <QFileInfo>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// How long a 44.1 kHz mono 16-bit WAV file plays, from its size (44 bytes of header).
qint64 playMs(const QString& file)
{
    // One second is 44100 samples of two bytes, so 88244 bytes give 88200 * 1000 / 88200 = 1000
    // ms. A missing file has size 0, and -44000 / 88200 truncates to 0, which fails the test that
    // asks for more than 0.
    const qint64 bytes = QFileInfo(AssetPaths::audio(file)).size();
    return (bytes - 44) * 1000 / (44100 * 2);
}

// The most starts of one file sounding at the same moment: a start sounds until its file ends
// or its voice starts again.
int mostAtOnce(const std::vector<ScopedSoundRecorder::Start>& starts, const QString& file)
{
    std::vector<std::pair<qint64, qint64>> spans;
    // Holds indexes into spans rather than pointers, which push_back could leave dangling.
    std::map<int, size_t> lastOfVoice;
    for (const auto& start : starts) {
        if (start.file != file)
            continue;
        // A voice that starts again cuts its previous span short, but never lengthens it. With a
        // 100 ms file, starts at 0 and 60 on one voice leave 0 to 60 for the first; starts at 0
        // and 300 leave it at 0 to 100.
        if (const auto previous = lastOfVoice.find(start.voice); previous != lastOfVoice.end())
            spans[previous->second].second = std::min(spans[previous->second].second, start.atMs);
        lastOfVoice[start.voice] = spans.size();
        spans.push_back({ start.atMs, start.atMs + playMs(file) });
    }
    int most = 0;
    for (const auto& [from, to] : spans) {
        (void)to;
        // The overlap can only grow when a span begins, so counting at the beginnings finds the
        // maximum. The end is exclusive: for 0-60, 40-140 and 60-160 the counts are 1, 2 and 2.
        const int sounding = int(std::count_if(spans.begin(), spans.end(),
            [from](const auto& span) { return span.first <= from && from < span.second; }));
        most = std::max(most, sounding);
    }
    return most;
}

class SoundEffectsRulesTest : public ::testing::Test {
protected:
    // The tests set the time themselves, so reading the clock must not move it.
    void SetUp() override { sound.advancePerReadingMs = 0; }
    SoundEffects& effects = SoundEffects::instance();
    ScopedSoundRecorder sound;
};

TEST_F(SoundEffectsRulesTest, EveryEffectHasItsShippedFileAndPlaysItUnderTheMusic)
{
    const QStringList files = SoundEffects::fileNames();
    EXPECT_EQ(files.size(), soundEffectCount);
    // The cast relies on the effects being numbered from 0 without gaps.
    for (int index = 0; index < soundEffectCount; ++index) {
        const auto effect = static_cast<SoundEffect>(index);
        const QString file = SoundEffects::fileName(effect);
        SCOPED_TRACE(file.toStdString());
        EXPECT_TRUE(QFileInfo(AssetPaths::audio(file)).isFile());
        EXPECT_GT(playMs(file), 0);
        EXPECT_LT(playMs(file), 2000) << "short";
        sound.nowMs += 1000;
        effects.play(effect);
        // Calling back() on an empty vector is undefined, so the test must end here if nothing has
        // started.
        ASSERT_FALSE(sound.starts.empty());
        EXPECT_EQ(sound.starts.back().file, file);
        EXPECT_GT(sound.starts.back().volume, 0.0);
        EXPECT_LE(sound.starts.back().volume, 1.0);
    }
}

// Fifty presses a second for two seconds: the hit sounds at most 25 times a second, never
// more than two at once, and it still sounds all along.
TEST_F(SoundEffectsRulesTest, AHitPressedFiftyTimesASecondNeitherStacksNorFallsSilent)
{
    for (int press = 0; press < 100; ++press) {
        effects.play(SoundEffect::hit);
        sound.nowMs += 20;
    }
    const int hits = sound.count(QStringLiteral("hit.wav"));
    // One start for every second press, 40 ms apart, gives exactly 50. The lower bound of 40
    // allows an average gap of about 50 ms; a start at every third press would give only 34 and
    // fail.
    EXPECT_LE(hits, 50);
    EXPECT_GE(hits, 40);
    EXPECT_LE(mostAtOnce(sound.starts, QStringLiteral("hit.wav")), 2);
    EXPECT_GE(sound.starts.back().atMs, 1900) << "still sounding at the end";
}

// Different effects never hold each other back, and a burst of breaks overlaps within limits.
TEST_F(SoundEffectsRulesTest, EffectsOverlapEachOtherAndEachKeepsItsOwnLimit)
{
    // All five calls happen at the same moment, so only the repeated break is held back.
    effects.play(SoundEffect::hit);
    effects.play(SoundEffect::blockBreak);
    effects.play(SoundEffect::timeBox);
    effects.play(SoundEffect::groupBreak);
    effects.play(SoundEffect::blockBreak);
    EXPECT_EQ(sound.played(), (QStringList { QStringLiteral("hit.wav"), QStringLiteral("break.wav"), QStringLiteral("time_box.wav"), QStringLiteral("group_break.wav") }))
        << "the second break came too soon after the first";

    sound.clear();
    sound.nowMs += 1000;
    // All twenty must start, so a gap of 45 ms has to be enough for this effect. If the file lasts
    // longer than 135 ms, the fourth start has to cut an older one to stay within three.
    for (int step = 0; step < 20; ++step) {
        effects.play(SoundEffect::blockBreak);
        sound.nowMs += 45;
    }
    EXPECT_EQ(sound.count(QStringLiteral("break.wav")), 20);
    EXPECT_LE(mostAtOnce(sound.starts, QStringLiteral("break.wav")), 3);
}

TEST_F(SoundEffectsRulesTest, SwitchedOffEverythingStopsAtOnceAndNothingSoundsUntilSwitchedOn)
{
    effects.play(SoundEffect::success);
    // Read after the effect has started, so that only stops caused by the switch add to it.
    const int stopsBefore = sound.stops;
    effects.setEnabled(false);
    EXPECT_GT(sound.stops, stopsBefore) << "what plays stops at once";
    sound.nowMs += 1000;
    effects.play(SoundEffect::hit);
    effects.play(SoundEffect::timeOut);
    EXPECT_EQ(sound.played(), QStringList { QStringLiteral("success.wav") });
    effects.setEnabled(true);
    // The clock has not moved since the refused hit, so this also shows that a refused play does
    // not delay the next one.
    effects.play(SoundEffect::hit);
    EXPECT_EQ(sound.played().back(), QStringLiteral("hit.wav"));
}

// With Qt Multimedia itself: a missing file is one console line, and the game goes on.
TEST(SoundEffectsOnThisMachineTest, AMissingFileIsOneLineAndSilence)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("audio"))));
    AssetPaths::setRoot(folder.path());
    SoundEffects& effects = SoundEffects::instance();
    effects.setBackendForTests(nullptr);
    ConsoleCapture console;
    // Six plays name two files, and each file may be reported just once.
    for (int press = 0; press < 5; ++press)
        effects.play(SoundEffect::hit);
    effects.play(SoundEffect::click);
    // The temporary folder goes away with this test, so the root must not keep pointing at it.
    AssetPaths::setRoot({});
    installSilentSoundEffects();
    ASSERT_EQ(console.lines().size(), 2) << console.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(console.lines()[0].contains(QStringLiteral("hit.wav")));
    EXPECT_TRUE(console.lines()[1].contains(QStringLiteral("click.wav")));
}

// The machines this runs on have no sound card: one line says so, whatever plays after.
TEST(SoundEffectsOnThisMachineTest, NoAudioDeviceIsOneLineAndSilence)
{
    if (!QMediaDevices::defaultAudioOutput().isNull())
        GTEST_SKIP() << "this machine has an audio output; the line is for machines without one";
    SoundEffects& effects = SoundEffects::instance();
    effects.setBackendForTests(nullptr);
    ConsoleCapture console;
    // Preloading counts towards the same single line as the plays after it.
    effects.preload();
    for (int index = 0; index < soundEffectCount; ++index)
        effects.play(static_cast<SoundEffect>(index));
    installSilentSoundEffects();
    ASSERT_EQ(console.lines().size(), 1) << console.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(console.lines()[0].contains(QStringLiteral("no audio output device")));
}

}
