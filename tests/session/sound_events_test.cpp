/*
 * Plays hits and whole games while a recorder collects the names of the sounds that start, then
 * compares them with what each event should cause. The first fixture builds a bare block field
 * from a text layout and strikes it directly. The second drives a full session from the main menu
 * through a game and back, on layouts chosen so that the expected sounds can be counted by hand.
 * Session tests clear the recorder after starting a game where the start button's click would
 * otherwise be counted with the game's own sounds.
 */
#include "game/clock_alarm.h"
#include "game/sound_toggle.h"
#include "platform/records.h"
#include "platform/sound_switch.h"
#include "support/scratch_settings.h"
#include "support/session_driver.h"
#include "support/sound_recorder.h"

#include <gtest/gtest.h>

namespace {

// Which event of the game makes which sound, on a block field under the game's camera.
class SoundEventsTest : public ::testing::Test {
protected:
    // The world owns the field and the returned pointer merely refers to it, so it must not
    // outlive the game. The zero-length step runs one frame before the first hit without letting
    // any game time pass.
    BlockManagerComponent* makeField(FieldLayout layout)
    {
        BlockManagerComponent* made = game->world()->add(std::make_unique<BlockManagerComponent>(layoutDraws(std::move(layout))));
        game->step(0.0);
        return made;
    }

    // Declared before the game, so the recorder is in place while the game is built and is
    // destroyed after it.
    ScopedSoundRecorder sound;
    std::unique_ptr<Game> game = makeCameraGame();
};

// One hit and the sounds it should start, in order. A cell's x runs from -3 for the leftmost
// column, so x = 0 is column 3 of the layout text, and y is the row.
struct Hit {
    const char* name;
    Vector2 cell;
    int power;
    QStringList sounds;
};

class SoundEventsHitTest : public SoundEventsTest, public ::testing::WithParamInterface<Hit> { };

// Row 0: block1 t p block2 block2 block1; row 1: all block3. The two block2s form a group.
TEST_P(SoundEventsHitTest, EachHitSoundsAsWhatItDid)
{
    BlockManagerComponent* field = makeField(rowsLayout({ "1tp221", "333333" }));
    field->hitBlock(GetParam().cell, GetParam().power);
    EXPECT_EQ(sound.played(), GetParam().sounds);
}

// A power of 3 leaves the block1 standing where 10 breaks it. The boxes give way to a power of 1
// and sound their bonus before the break. The last two cells hold no block: y = -1 lies above row
// 0, and x = 5 would be column 8 of a six-column row. The names become part of the test names, so
// they must be unique and use letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Gameplay, SoundEventsHitTest,
    ::testing::Values(Hit { "standing", { -3.0f, 0.0f }, 3, { QStringLiteral("hit.wav") } },
        Hit { "single_break", { -3.0f, 0.0f }, 10, { QStringLiteral("break.wav") } },
        Hit { "group_break", { 0.0f, 0.0f }, 20, { QStringLiteral("group_break.wav") } },
        Hit { "time_box", { -2.0f, 0.0f }, 1, { QStringLiteral("time_box.wav"), QStringLiteral("break.wav") } },
        Hit { "power_box", { -1.0f, 0.0f }, 1, { QStringLiteral("power_box.wav"), QStringLiteral("break.wav") } },
        Hit { "empty_cell_or_above", { 0.0f, -1.0f }, 3, {} },
        Hit { "outside_the_columns", { 5.0f, 0.0f }, 3, {} }),
    [](const auto& info) { return std::string(info.param.name); });

// Two touching time boxes break together: each hands out its bonus with its own sound, and
// the group sounds once.
TEST_F(SoundEventsTest, AGroupOfTimeBoxesChimesOncePerBoxAndBreaksOnce)
{
    BlockManagerComponent* field = makeField(rowsLayout({ "tt1111", "333333" }));
    // The hit lands on the left box alone; its neighbour in column 1 breaks because both belong to
    // one group.
    field->hitBlock({ -3.0f, 0.0f }, 1);
    EXPECT_EQ(sound.count(QStringLiteral("time_box.wav")), 2);
    EXPECT_EQ(sound.count(QStringLiteral("group_break.wav")), 1);
    EXPECT_EQ(sound.count(QStringLiteral("break.wav")), 0);
}

// A whole game, driven like a player does, with the sound recorded.
class SoundEventsSessionTest : public ::testing::Test {
protected:
    // Blocks that share a side always differ in type, so no two of them can join into a group:
    // column 3 has block2 in row 0 and block1 in row 1.
    static BlockType checker(int column, int row)
    {
        return (column + row) % 2 == 0 ? BlockType::block1 : BlockType::block2;
    }
    static BlockType quickColumn(int column, int row)
    {
        if (column != 3)
            return column % 2 == 0 ? BlockType::block2 : BlockType::block3;
        // Each run of four rows holds one box of either kind, so a hundred rows give 25 of each.
        // Neither these types nor block1 occur in the side columns, so nothing in the middle
        // matches a block beside it.
        static constexpr std::array<BlockType, 4> cycle { BlockType::item2, BlockType::block1, BlockType::item1,
            BlockType::block1 };
        return cycle[size_t(row % 4)];
    }

    ScopedRecordsFile records;
    ScopedSoundRecorder sound;
    SessionDriver session;
};

// The last ten seconds tick once each, then the time-out sounds once; the popup's button clicks.
TEST_F(SoundEventsSessionTest, TheLastTenSecondsTickOnceEachThenTheTimeOutSoundsOnce)
{
    ASSERT_TRUE(session.reachMainMenu());
    GamePage* game = session.startGame(checker);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(sound.played(), QStringList { QStringLiteral("click.wav") }) << "the start button";
    sound.clear();

    // 980 frames of 0.05 s make 49 s of the 60 s clock. The next loop allows up to 12 s for the
    // remaining 11, which leaves room for rounding in the summed frame times.
    for (int frames = 0; frames < 20 * 49; ++frames)
        session.step(0.05);
    EXPECT_TRUE(sound.starts.empty()) << "nothing ticks before the last ten seconds (11 s left)";
    for (int frames = 0; frames < 20 * 12 && !game->isGameOver; ++frames)
        session.step(0.05);
    ASSERT_TRUE(game->isGameOver);
    QStringList expected;
    for (int second = 10; second >= 1; --second)
        expected.append(QStringLiteral("tick.wav"));
    expected.append(QStringLiteral("time_out.wav"));
    EXPECT_EQ(sound.played(), expected);

    sound.clear();
    // Two more seconds of frames would expose a tick or a second time-out sound after the end.
    for (int frames = 0; frames < 40; ++frames)
        session.step(0.05);
    EXPECT_TRUE(sound.starts.empty()) << "after the end, nothing more";
    session.leaveThroughPopup();
    EXPECT_EQ(sound.played(), QStringList { QStringLiteral("click.wav") });
}

// One long frame over several seconds ticks once, not once per second skipped.
TEST_F(SoundEventsSessionTest, ALongFrameTicksOnce)
{
    ASSERT_TRUE(session.reachMainMenu());
    GamePage* game = session.startGame(checker);
    ASSERT_NE(game, nullptr);
    sound.clear();
    session.step(49.5);
    session.step(4.0);
    EXPECT_EQ(sound.played(), QStringList { QStringLiteral("tick.wav") }) << "10.5 to 6.5 left";
    // 6.5 and 6.2 lie within the same second, so this step stays silent. The following one crosses
    // 6.0 and brings the second tick.
    session.step(0.3);
    EXPECT_EQ(sound.count(QStringLiteral("tick.wav")), 1) << "6.2 left";
    session.step(0.3);
    EXPECT_EQ(sound.count(QStringLiteral("tick.wav")), 2) << "5.9 left: the next second begins";
}

TEST_F(SoundEventsSessionTest, ReachingTheBottomSoundsTheSuccessOnce)
{
    ASSERT_TRUE(session.reachMainMenu());
    GamePage* game = session.startGame(quickColumn);
    ASSERT_NE(game, nullptr);
    session.digTo(*game, 100);
    ASSERT_TRUE(game->moleCharacter->isSuccess);
    // Keeps the game running for two seconds after the success, so that a repeated success sound
    // or a late time-out would be caught by the counts.
    for (int frames = 0; frames < 40; ++frames)
        session.step(0.05);
    EXPECT_EQ(sound.count(QStringLiteral("success.wav")), 1);
    EXPECT_EQ(sound.count(QStringLiteral("time_out.wav")), 0);
    EXPECT_EQ(sound.count(QStringLiteral("power_box.wav")), 25);
    EXPECT_EQ(sound.count(QStringLiteral("time_box.wav")), 25);
    EXPECT_EQ(sound.played().back(), QStringLiteral("success.wav"));
}

// The speaker in the menu's corner: off silences the next game entirely, and the position
// survives going through games and menus.
TEST_F(SoundEventsSessionTest, TheSpeakerInTheMenuSwitchesEverySoundOffAndOnAgain)
{
    ASSERT_TRUE(session.reachMainMenu());
    const auto toggles = findAll<SoundToggle>(*session.frame.world());
    ASSERT_EQ(toggles.size(), 1u);
    const QRectF corner(QPointF(960.0 - 250.0, -525.0), QSizeF(250.0, 250.0));
    // Shifts the position by half of the 1920 by 1080 view, giving coordinates whose origin is the
    // middle of the view. There the right edge is x = 960 and the top is y = -540.
    const Vector2 centre = toggles[0]->position() - Vector2 { 960.0f, 540.0f };
    EXPECT_TRUE(corner.contains(centre.toPointF())) << "in the view's top-right corner";
    auto speaker = [&] { return session.canvasOfWorld(centre.toPointF()); };

    session.tap(speaker());
    EXPECT_FALSE(SoundSwitch::isOn());
    EXPECT_FALSE(Records(records.path()).soundOn());
    EXPECT_TRUE(sound.starts.empty()) << "switching off is silent";

    session.music.calls.clear();
    GamePage* game = session.startGame(checker);
    ASSERT_NE(game, nullptr);
    session.digTo(*game, 2);
    // Longer than the whole clock, so the time-out is reached too. Together with the digging
    // before it, this covers events that would be heard with the sound on.
    session.step(100.0);
    session.frame.step(0.0);
    EXPECT_TRUE(sound.starts.empty()) << sound.played().join(QLatin1Char(' ')).toStdString();
    for (const MusicCall& call : session.music.calls)
        EXPECT_NE(call.action, QStringLiteral("play"));
    session.leaveThroughPopup();

    const auto again = findAll<SoundToggle>(*session.frame.world());
    ASSERT_EQ(again.size(), 1u);
    session.tap(speaker());
    EXPECT_TRUE(SoundSwitch::isOn());
    // The recorder was not cleared anywhere in this test, so a single click also proves that the
    // popup's button was silent while the sound was off.
    EXPECT_EQ(sound.played(), QStringList { QStringLiteral("click.wav") }) << "switching on says so";
}

}
