#include "engine/sprite_component.h"
#include "engine/text_component.h"
#include "game/bonus_rise.h"
#include "game/chip_burst.h"
#include "game/clock_alarm.h"
#include "game/controls_hint.h"
#include "game/game_feedback.h"
#include "game/gui_time_component.h"
#include "game/heads_up_labels.h"
#include "game/record_banner.h"
#include "game/record_board.h"
#include "support/scratch_settings.h"
#include "support/session_driver.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A checkerboard of block1 and block2: no two touching blocks are of one kind, so every dig
// breaks one block, and there is no bonus anywhere.
BlockType plainField(int column, int row)
{
    return (column + row) % 2 == 0 ? BlockType::block1 : BlockType::block2;
}

// The middle column alternates power boxes, block1s and time boxes, so the mole reaches the
// bottom quickly.
BlockType quickColumn(int column, int row)
{
    if (column != 3)
        return column % 2 == 0 ? BlockType::block2 : BlockType::block3;
    static constexpr std::array<BlockType, 4> cycle { BlockType::item2, BlockType::block1, BlockType::item1, BlockType::block1 };
    return cycle[size_t(row % 4)];
}

class GameFeedbackRecordsTest : public ::testing::Test {
protected:
    // The two texts of the record plaque on the menu now shown.
    QStringList menuRecords()
    {
        QStringList texts;
        const auto menus = session.screens<MainMenuPage>();
        if (menus.size() != 1)
            return texts;
        const auto boards = findAll<RecordBoard>(*menus[0]);
        if (boards.size() != 1)
            return texts;
        for (TextComponent* text : findAll<TextComponent>(*boards[0]))
            texts.append(text->text());
        return texts;
    }

    // The record line on the heads-up layer, or null.
    RecordBanner* recordBanner()
    {
        const auto banners = findAll<RecordBanner>(session.frame.camera()->viewport());
        return banners.size() == 1 ? banners[0] : nullptr;
    }
    // Its text as drawn, or an empty text.
    QString recordLine()
    {
        RecordBanner* banner = recordBanner();
        if (!banner)
            return {};
        const auto texts = findAll<TextComponent>(*banner);
        return texts.size() == 1 ? texts[0]->text() : QStringLiteral("(not one text)");
    }

    // One game dug down to a row, then ended by the clock.
    void playToTimeOut(int row)
    {
        GamePage* game = session.startGame(plainField);
        ASSERT_NE(game, nullptr);
        session.digTo(*game, row);
        ASSERT_EQ(game->moleCharacter->depth(), double(row));
        session.step(100.0);
        session.frame.step(0.0);
        ASSERT_EQ(session.popups().size(), 1u);
    }

    ScopedRecordsFile records;
    SessionDriver session;
};

// A whole evening: the menu shows what was kept, a beaten record says so under the popup, and
// leaving the game takes the line away with it.
TEST_F(GameFeedbackRecordsTest, TheMenuShowsTheRecordsAndABeatenOneIsAnnouncedUnderThePopup)
{
    ASSERT_TRUE(session.reachMainMenu());
    EXPECT_EQ(menuRecords(), (QStringList { QStringLiteral("최단 시간 -"), QStringLiteral("최고 깊이 -") }));

    playToTimeOut(3);
    EXPECT_EQ(recordLine(), QString()) << "the first result beats nothing";
    session.leaveThroughPopup();
    EXPECT_EQ(menuRecords(), (QStringList { QStringLiteral("최단 시간 -"), QStringLiteral("최고 깊이 3") }));

    playToTimeOut(2);
    EXPECT_EQ(recordLine(), QString());
    session.leaveThroughPopup();

    playToTimeOut(5);
    ASSERT_EQ(recordLine(), QStringLiteral("신기록! 최고 깊이 5"));
    RecordBanner* line = recordBanner();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->position(), (Vector2 { 960.0f, GameFeedback::bannerY }));
    EXPECT_GT(line->topLeft().y, 910.0f) << "under the popup's button, which ends at y 910";
    EXPECT_LT(line->topLeft().y + line->size().y, 1050.0f) << "inside the view";
    EXPECT_GT(line->priority(), session.popups()[0]->priority()) << "drawn over the popup";

    session.leaveThroughPopup();
    EXPECT_EQ(recordLine(), QString()) << "the line leaves with the game";
    EXPECT_TRUE(session.frame.camera()->viewport().children().empty());
    EXPECT_EQ(menuRecords(), (QStringList { QStringLiteral("최단 시간 -"), QStringLiteral("최고 깊이 5") }));
    EXPECT_EQ(Records(records.path()).greatestDepth(), 5) << "kept for the next run";
}

// The time to the bottom is the time the game ran, counted frame by frame.
TEST_F(GameFeedbackRecordsTest, ReachingTheBottomFasterThanBeforeIsANewRecordOfTheTimePlayed)
{
    {
        QFile file(records.path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[records]\nfastestSeconds=5000\ngreatestDepth=100\n");
    }
    Records::instance().open(records.path());
    ASSERT_TRUE(session.reachMainMenu());
    EXPECT_EQ(menuRecords(), (QStringList { QStringLiteral("최단 시간 5000.0초"), QStringLiteral("최고 깊이 100") }));

    GamePage* game = session.startGame(quickColumn);
    ASSERT_NE(game, nullptr);
    session.digTo(*game, 100);
    ASSERT_TRUE(game->moleCharacter->isSuccess);
    const double played = session.played;
    session.frame.step(0.0);
    ASSERT_TRUE(Records::instance().fastestSeconds().has_value());
    EXPECT_NEAR(*Records::instance().fastestSeconds(), played, 0.051) << "the frame that reached the bottom counts";
    EXPECT_EQ(recordLine(), QStringLiteral("신기록! ") + RecordBoard::fastestText(Records::instance().fastestSeconds()));

    // Further frames after the end add nothing to the time.
    session.step(30.0);
    EXPECT_NEAR(*Records::instance().fastestSeconds(), played, 0.051);
}

// Games that ran out of time left a depth; the first game to reach the bottom beats it and sets
// the first time to the bottom: the line under the popup names both.
TEST_F(GameFeedbackRecordsTest, AResultThatBeatsBothRecordsAnnouncesBoth)
{
    ASSERT_TRUE(session.reachMainMenu());
    playToTimeOut(3);
    session.leaveThroughPopup();

    GamePage* game = session.startGame(quickColumn);
    ASSERT_NE(game, nullptr);
    session.digTo(*game, 100);
    ASSERT_TRUE(game->moleCharacter->isSuccess);
    session.frame.step(0.0);
    ASSERT_TRUE(Records::instance().fastestSeconds().has_value());
    EXPECT_EQ(recordLine(),
        QStringLiteral("신기록! ") + RecordBoard::fastestText(Records::instance().fastestSeconds()) + QStringLiteral(", ")
            + RecordBoard::depthText(100));
    RecordBanner* line = recordBanner();
    ASSERT_NE(line, nullptr);
    EXPECT_LT(line->size().x, 1920.0f) << "the longer line still fits the view";
}
}

namespace {

// A game screen under the game's camera, as the game screen tests build it.
class GameFeedbackSightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ControlsHint::forgetShownForTests();
        page = startGame();
    }

    GamePage* startGame()
    {
        GamePage* made = game->world()->add(std::make_unique<GamePage>(GameDependencies { layoutDraws(plainField), &music.owner }));
        game->step(0.0);
        game->step(0.0);
        return made;
    }

    // One frame, then the lifecycle step that shows what it asked for.
    void frame(double dt)
    {
        game->step(dt);
        game->processLifecycle();
    }

    // The clock's characters as shown, and whether each is its own digit picture or the alarm's.
    std::vector<SpritePtr> clockPictures()
    {
        std::vector<SpritePtr> pictures;
        for (SpriteComponent* character : findAll<SpriteComponent>(*page->timeDisplay))
            pictures.push_back(character->sprite());
        return pictures;
    }
    bool clockShowsPlainPictures()
    {
        for (const SpritePtr& picture : clockPictures()) {
            if (picture != Images::instance().load(picture->name()))
                return false;
        }
        return !clockPictures().empty();
    }

    MusicRecorder music;
    std::unique_ptr<Game> game = makeCameraGame();
    GamePage* page = nullptr;
};

// The items the rules place stay where they are; the labels sit in the strip above the numbers,
// over nothing the rules place.
TEST_F(GameFeedbackSightsTest, DepthAndPowerGetLabelledIconsInTheFreeStripAboveThem)
{
    const HeadsUpLabels* labels = page->feedback().labels();
    ASSERT_NE(labels, nullptr);
    EXPECT_EQ(labels->parent(), &game->camera()->viewport());
    MoleCharacter& mole = *page->moleCharacter;
    EXPECT_EQ(page->timeDisplay->position(), (Vector2 { 400.0f, 50.0f }));
    EXPECT_EQ(page->timeIcon->position(), (Vector2 { 0.0f, -25.0f }));
    EXPECT_EQ(mole.depthDisplay->position(), (Vector2 { 700.0f, 50.0f }));
    EXPECT_EQ(mole.powerDisplay->position(), (Vector2 { 1600.0f, 50.0f }));

    QStringList words;
    for (const auto* word : findAll<TextComponent>(const_cast<HeadsUpLabels&>(*labels)))
        words.append(word->text());
    EXPECT_EQ(words, (QStringList { QStringLiteral("깊이"), QStringLiteral("힘") }));
    const QRectF timeIcon(0.0, -25.0, 400.0, 200.0);
    const auto parts = findAll<PositionComponent>(const_cast<HeadsUpLabels&>(*labels));
    for (const PositionComponent* part : parts) {
        if (part == labels)
            continue;
        const QRectF place(part->topLeft().toPointF(), part->size().toSizeF());
        EXPECT_GE(place.top(), 0.0);
        EXPECT_LE(place.bottom(), 50.0) << "above the digits, which start at y 50";
        EXPECT_FALSE(place.intersects(timeIcon));
        const bool overDepth = place.left() >= 700.0 && place.right() < 1000.0;
        const bool overPower = place.left() >= 1600.0 && place.right() < 1920.0;
        EXPECT_TRUE(overDepth || overPower) << "beside its own number";
    }
}

// The clock in the last ten seconds: red digits and a glow pulsing once a second; a time box
// that brings it back above ten seconds brings the plain digits back.
TEST_F(GameFeedbackSightsTest, TheClockTurnsRedAndPulsesInTheLastTenSeconds)
{
    const ClockAlarm* alarm = page->feedback().clockAlarm();
    ASSERT_NE(alarm, nullptr);
    EXPECT_LT(alarm->priority(), page->timeDisplay->priority()) << "the glow lies behind the digits";

    frame(49.4);
    EXPECT_EQ(shownNumber(*page->timeDisplay), QStringLiteral("10.6"));
    EXPECT_FALSE(alarm->isWarning());
    EXPECT_TRUE(clockShowsPlainPictures());
    EXPECT_EQ(alarm->glow(), 0.0);

    frame(0.62);
    EXPECT_EQ(shownNumber(*page->timeDisplay), QStringLiteral("10.0")) << "9.98 left";
    EXPECT_TRUE(alarm->isWarning());
    EXPECT_FALSE(clockShowsPlainPictures()) << "the row is rebuilt with the red pictures at once";
    EXPECT_GT(alarm->glow(), 0.9) << "brightest as a second begins";
    frame(0.8);
    EXPECT_LT(alarm->glow(), 0.2) << "dark as it ends (9.18 left)";
    frame(0.2);
    EXPECT_GT(alarm->glow(), 0.9) << "and bright again as the next one begins (8.98 left)";

    EventBus::instance().publish(QStringLiteral("ChangeLeftTime"), 10.0);
    frame(0.05);
    EXPECT_FALSE(alarm->isWarning());
    EXPECT_TRUE(clockShowsPlainPictures());
    EXPECT_EQ(shownNumber(*page->timeDisplay), QStringLiteral("18.9"));

    frame(9.5);
    EXPECT_TRUE(alarm->isWarning());
    frame(20.0);
    EXPECT_TRUE(page->isGameOver);
    EXPECT_EQ(alarm->glow(), 0.0) << "the glow goes out with the game";
    EXPECT_FALSE(clockShowsPlainPictures()) << "the last value stays red";
}

// The first game after start-up shows the controls for a few seconds; the next one does not.
TEST_F(GameFeedbackSightsTest, TheControlsShowInTheFirstGameOnlyAndForAFewSeconds)
{
    const ControlsHint* hint = page->feedback().controlsHint();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->parent(), &game->camera()->viewport());
    const QRectF place(hint->topLeft().toPointF(), hint->size().toSizeF());
    EXPECT_LE(place.right(), 480.0) << "beside the field, which starts at x 480 of the view";
    EXPECT_GE(place.top(), 175.0) << "under the clock banner";
    EXPECT_LE(place.bottom(), 1050.0);

    frame(1.0);
    EXPECT_EQ(hint->opacity(), 1.0);
    frame(3.0);
    ASSERT_NE(page->feedback().controlsHint(), nullptr);
    frame(1.1);
    frame(0.0);
    EXPECT_EQ(page->feedback().controlsHint(), nullptr) << "gone after five seconds";
    EXPECT_TRUE(findAll<ControlsHint>(game->camera()->viewport()).empty());

    page->removeFromParent();
    frame(0.0);
    GamePage* second = startGame();
    EXPECT_EQ(second->feedback().controlsHint(), nullptr);
    EXPECT_TRUE(findAll<ControlsHint>(game->camera()->viewport()).empty());
}

TEST_F(GameFeedbackSightsTest, RemovingTheGameTakesEveryAddedItemOffTheHeadsUpLayer)
{
    frame(61.0);
    page->removeFromParent();
    frame(0.0);
    for (const auto& item : game->camera()->viewport().children())
        EXPECT_NE(dynamic_cast<GamePopup*>(item.get()), nullptr) << "only the popup stays: it leaves by its own button";
}

}

namespace {

// The chips and the bonus of a box the mole digs fly over the mole, not behind it.
TEST_F(GameFeedbackSightsTest, BreakEffectsFlyOverTheMole)
{
    page->removeFromParent();
    frame(0.0);
    page = game->world()->add(std::make_unique<GamePage>(
        GameDependencies { layoutDraws(rowsLayout({ "212t12", "121212" })), &music.owner }));
    frame(0.0);
    for (int frames = 0; frames < 40; ++frames)
        frame(0.05);
    EventBus::instance().publish(QStringLiteral("CharacterMove"), Direction::down);
    frame(0.0);
    const auto bursts = findAll<ChipBurst>(*page);
    const auto bonuses = findAll<BonusRise>(*page);
    ASSERT_EQ(bursts.size(), 1u);
    ASSERT_EQ(bonuses.size(), 1u);
    for (PositionComponent* effect : { static_cast<PositionComponent*>(bursts[0]), static_cast<PositionComponent*>(bonuses[0]) }) {
        EXPECT_EQ(effect->parent(), page);
        EXPECT_GT(effect->priority(), page->moleCharacter->priority());
    }
    EXPECT_EQ(bonuses[0]->position(), (Vector2 { 80.0f, 80.0f })) << "from the time box under the mole";
}

}
