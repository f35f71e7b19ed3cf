/*
 * Checks that one switch governs music and effects together and that its position is kept in the
 * records file. Both outputs are replaced by recorders, the switch is turned off and on, and the
 * file is then opened again to act out a new run.
 */
#include "platform/background_music.h"
#include "platform/records.h"
#include "platform/sound_effects.h"
#include "platform/sound_switch.h"
#include "support/scratch_settings.h"
#include "support/sound_recorder.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The switch silences the music too, remembers its position with the records, and brings
// back the music that was playing.
TEST(SoundSwitchTest, SilencesMusicAndEffectsTogetherAndIsRememberedWithTheRecords)
{
    ScopedRecordsFile records;
    ScopedSoundRecorder sound;
    struct Calls final : BackgroundMusic::Backend {
        explicit Calls(QStringList* log)
            : log(log) { }
        // Logs the bare file name, so the expected list does not depend on where the assets lie.
        void play(const QString& path, double, bool) override { log->append(QStringLiteral("play ") + QFileInfo(path).fileName()); }
        void stop() override { log->append(QStringLiteral("stop")); }
        QStringList* log;
    };
    QStringList music;
    BackgroundMusic::instance().setBackendForTests(std::make_unique<Calls>(&music));
    BackgroundMusic::instance().play(QStringLiteral("intro.mp3"), 0.5);

    SoundSwitch::setOn(false);
    EXPECT_FALSE(SoundSwitch::isOn());
    // A separate Records object on the same path shows that the position reached the file.
    EXPECT_EQ(Records(records.path()).soundOn(), false) << "kept for the next run";
    SoundEffects::instance().play(SoundEffect::click);
    BackgroundMusic::instance().play(QStringLiteral("intro.mp3"), 0.5);
    EXPECT_TRUE(sound.starts.empty());
    // The second request made while muted adds no entry.
    EXPECT_EQ(music, (QStringList { QStringLiteral("play intro.mp3"), QStringLiteral("stop") }));

    SoundSwitch::setOn(true);
    EXPECT_EQ(music.back(), QStringLiteral("play intro.mp3")) << "the music asked for comes back";
    SoundEffects::instance().play(SoundEffect::click);
    EXPECT_EQ(sound.played(), QStringList { QStringLiteral("click.wav") });

    // A new run starts as the player left it.
    SoundSwitch::setOn(false);
    Records::instance().open(records.path());
    SoundSwitch::applySaved();
    EXPECT_TRUE(BackgroundMusic::instance().isMuted());
    EXPECT_FALSE(SoundEffects::instance().isEnabled());
    SoundSwitch::setOn(true);
    // The backend points into the local list music, so it has to be replaced before that list is
    // destroyed.
    BackgroundMusic::instance().setBackendForTests(nullptr);
}

} // namespace
