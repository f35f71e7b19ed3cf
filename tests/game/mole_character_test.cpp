/*
 * Drives a mole with key events and hand-stepped frames, and checks where it stands, which pose
 * shows, what its displays read and what it publishes. Each test calls start to build the screen,
 * the mole and perhaps a field; most then call settle, so that the keys find the mole at rest.
 * Keys travel over the event bus, while falling, jumping and the displays advance with the game's
 * steps. A cell is 160 pixels: row r is centred at y = 160 r and the depth is y / 160 + 1, so y =
 * -160 reads 0 and y = 160 reads 2.
 */
#include "engine/sprite_component.h"
#include "game/block_component.h"
#include "game/game_popup.h"
#include "game/gui_time_component.h"
#include "game/mole_character.h"
#include "support/console_capture.h"
#include "support/gameplay_support.h"

#include <gtest/gtest.h>

namespace {

// A mole over a hand-made field, wired as the game screen wires them, in a running engine with
// the game's camera.
class MoleCharacterTest : public ::testing::Test {
protected:
    // Loads the tree with a step of zero seconds, so no time has passed and the mole is still at
    // (0, -320), two cells above row 0, when the test takes over. Without a layout no field is
    // made and the mole is given none.
    void start(std::optional<FieldLayout> layout)
    {
        screen = game->world()->add(std::make_unique<PositionComponent>());
        mole = screen->add(std::make_unique<MoleCharacter>());
        mole->setGridPosition({ 0.0f, -2.0f });
        mole->setPriority(4);
        if (layout) {
            field = screen->add(std::make_unique<BlockManagerComponent>(layoutDraws(*layout)));
            field->setPriority(3);
            // Set before the first step, so that no frame runs in which the mole lacks its field.
            mole->blockManager = field;
            game->step(0.0);
        } else {
            game->step(0.0);
        }
    }

    void stepFramesOf(double dt, int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            game->step(dt);
    }

    // The mole reacts before this returns: the tests read hit points, pose and column right after
    // it, with no step in between. Only falling and rising need frames.
    static void press(Direction direction) { EventBus::instance().publish(QStringLiteral("CharacterMove"), direction); }

    // Frames of 1/20 s until the mole stands on its ground.
    void settle()
    {
        // The step comes before the check. Right after a dig the mole is still at rest where it
        // stood, and checking first could end the wait before the fall begins. The limit of 2000
        // frames is 100 seconds of game time.
        for (int frame = 0; frame < 2000; ++frame) {
            game->step(0.05);
            // Height alone would not do: a mole that has just been told to jump is still at ground
            // height, but already has a velocity of -1200.
            if (double(mole->position().y) == mole->groundY && mole->velocity.y == 0.0f)
                return;
        }
        FAIL() << "the mole never landed";
    }

    // The one pose that shows; empty when none or several do.
    QString pose() const
    {
        QString shown;
        // Each sprite must be exactly opaque or exactly hidden. A half-faded one gives an empty
        // name, as a second visible one does, so comparing the result with a file name also proves
        // that the other poses are hidden.
        for (SpriteComponent* sprite : { mole->frontSprite, mole->leftSprite, mole->rightSprite, mole->jumpPose(), mole->digSprite }) {
            if (sprite->opacity() == 1.0) {
                if (!shown.isEmpty())
                    return {};
                shown = sprite->sprite()->name();
            } else if (sprite->opacity() != 0.0) {
                return {};
            }
        }
        return shown;
    }

    std::vector<GamePopup*> popups() { return findAll<GamePopup>(game->camera()->viewport()); }

    std::unique_ptr<Game> game = makeCameraGame();
    // These point into the tree, which owns the components, and must not be followed once the
    // screen has been removed.
    PositionComponent* screen = nullptr;
    MoleCharacter* mole = nullptr;
    BlockManagerComponent* field = nullptr;
};

TEST_F(MoleCharacterTest, StartsInTheFrontPoseAboveTheFieldAndLandsOnTheTopRow)
{
    // Made before start, so that the message published while the mole loads is counted too.
    BusRecorder recorder({ QStringLiteral("MoveCamera") });
    start(rowsLayout({}));
    EXPECT_EQ(pose(), QStringLiteral("mole_character_front.png"));
    EXPECT_TRUE(mole->followCamera);
    ASSERT_NE(mole->depthDisplay, nullptr);
    ASSERT_NE(mole->powerDisplay, nullptr);
    EXPECT_EQ(mole->depthDisplay->parent(), &game->camera()->viewport());
    EXPECT_EQ(mole->depthDisplay->position(), (Vector2 { 700.0f, 50.0f }));
    EXPECT_EQ(mole->powerDisplay->position(), (Vector2 { 1600.0f, 50.0f }));
    EXPECT_EQ(mole->depthDisplay->priority(), 5);
    // The displays take their numbers during a frame, so a step of no length refreshes them
    // without letting the mole fall.
    game->step(0.0);
    EXPECT_EQ(shownNumber(*mole->depthDisplay), QStringLiteral("-1.0")) << "two cells above the field";
    EXPECT_EQ(shownNumber(*mole->powerDisplay), QStringLiteral("3.0"));

    settle();
    EXPECT_EQ(mole->position(), (Vector2 { 0.0f, -160.0f }));
    EXPECT_EQ(mole->depth(), 0.0);
    game->step(0.0);
    EXPECT_EQ(shownNumber(*mole->depthDisplay), QStringLiteral("0.0"));
    EXPECT_GE(recorder.count(QStringLiteral("MoveCamera")), 2) << "once on load, then every frame";
}

// A jump from the top row climbs about 300 pixels: the depth display follows it above the field
// with its sign, frame by frame, and is back at 0.0 once the mole has landed.
TEST_F(MoleCharacterTest, AJumpAtTheSurfaceShowsNegativeDepthsWithTheirSign)
{
    start(rowsLayout({}));
    settle();
    press(Direction::up);
    QStringList shown;
    // Short frames, so that the display passes every tenth on the way up.
    for (int frame = 0; frame < 480; ++frame) {
        // At the launch speed of 1200 pixels a second, 1/240 s covers 5 pixels, while a tenth of
        // depth is 16 pixels, so no tenth is skipped.
        game->step(1.0 / 240.0);
        if (shown.isEmpty() || shown.back() != shownNumber(*mole->depthDisplay))
            shown.append(shownNumber(*mole->depthDisplay));
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("-1.1"))) << shown.join(QLatin1Char(' ')).toStdString();
    // A climb of 300 pixels from y = -160 ends near y = -460, and -460 / 160 + 1 is about -1.9, so
    // -1.8 is passed shortly before the top.
    EXPECT_TRUE(shown.contains(QStringLiteral("-1.8"))) << "near the top of the jump";
    // The list is searched for whole entries, so "-1.1" does not count as "1.1"; only a reading
    // that had lost its sign would match.
    EXPECT_FALSE(shown.contains(QStringLiteral("1.1"))) << "no depth below the field was ever shown";
    EXPECT_EQ(shown.back(), QStringLiteral("0.0"));
}

TEST_F(MoleCharacterTest, StepsIntoABlock1OnlyWithTheHitThatBreaksIt)
{
    // The time box under the start is dug first; a block1 stands to its right.
    start(rowsLayout({ "222t12", "333333" }));
    settle();
    press(Direction::down);
    settle();
    ASSERT_EQ(mole->position(), (Vector2 { 0.0f, 0.0f })) << "in row 0, on the block3 of row 1";

    // The blocks are numbered column by column, 100 rows to each: 400 is column 4, row 0, the cell
    // to the right of the mole in column 3.
    BlockComponent* block = field->blocks.at(400);
    // A block1 starts with 10 hit points and the mole hits with a power of 3, which leaves 7, 4
    // and 1. While any are left the mole turns to the block but stays in its column.
    for (int expectedHp : { 7, 4, 1 }) {
        press(Direction::right);
        EXPECT_EQ(block->hp, expectedHp);
        EXPECT_EQ(mole->position().x, 0.0f);
        EXPECT_EQ(pose(), QStringLiteral("mole_character_right.png"));
    }
    // The fourth hit takes 3 from the remaining 1; the count stops at 0 rather than going to -2,
    // and the same key press moves the mole into the freed cell.
    press(Direction::right);
    EXPECT_EQ(block->hp, 0);
    EXPECT_EQ(mole->position(), (Vector2 { 160.0f, 0.0f }));
}

TEST_F(MoleCharacterTest, AtTheFieldsSideColumnsOnlyThePoseChanges)
{
    start(rowsLayout({}));
    settle();
    // The six columns are centred at x = -480 to 320 and the mole starts in column 3 at x = 0.
    // That leaves two moves to the right and, from there, five to the left; one further press at
    // either end must leave x unchanged.
    const std::vector<std::tuple<Direction, float, const char*>> presses {
        { Direction::right, 160.0f, "mole_character_right.png" },
        { Direction::right, 320.0f, "mole_character_right.png" },
        { Direction::right, 320.0f, "mole_character_right.png" },
        { Direction::left, 160.0f, "mole_character_left.png" },
        { Direction::left, 0.0f, "mole_character_left.png" },
        { Direction::left, -160.0f, "mole_character_left.png" },
        { Direction::left, -320.0f, "mole_character_left.png" },
        { Direction::left, -480.0f, "mole_character_left.png" },
        { Direction::left, -480.0f, "mole_character_left.png" },
    };
    for (const auto& [direction, x, image] : presses) {
        press(direction);
        EXPECT_EQ(mole->position(), (Vector2 { x, -160.0f }));
        EXPECT_EQ(pose(), QString::fromLatin1(image));
    }
    // Six columns of 100 rows, so not one block has gone.
    EXPECT_EQ(field->blocks.size(), 600u) << "above the field nothing is hit";
}

TEST_F(MoleCharacterTest, MovesSidewaysInMidJumpAboveTheField)
{
    start(rowsLayout({}));
    settle();
    press(Direction::up);
    stepFramesOf(0.1, 2);
    ASSERT_LT(mole->position().y, -160.0f);
    press(Direction::left);
    EXPECT_EQ(mole->position().x, -160.0f);
    // A second Up in the air brings back the front pose after the left one, but must not start
    // another jump.
    press(Direction::up);
    EXPECT_EQ(pose(), QStringLiteral("mole_character_front.png"));
    EXPECT_LT(mole->velocity.y, 0.0f) << "still the first jump, rising";
    settle();
    EXPECT_EQ(mole->position(), (Vector2 { -160.0f, -160.0f }));
}

TEST_F(MoleCharacterTest, FallsThroughTheDugCellsOntoTheNextBlock)
{
    // Two touching time boxes under the start break together; a block1 waits in row 2.
    start(rowsLayout({ "222t22", "333t33", "222122" }));
    settle();
    press(Direction::down);
    EXPECT_EQ(pose(), QStringLiteral("mole_character_dig.png"));
    EXPECT_EQ(mole->position().y, -160.0f) << "digging does not move the mole";
    game->step(0.05);
    // Long enough to be under way and too short to land: the mole has to be caught between its old
    // height and the next ground, which shows that it falls instead of being placed there.
    game->step(0.2);
    EXPECT_GT(mole->position().y, -160.0f);
    EXPECT_LT(mole->position().y, 160.0f);
    settle();
    // Row 2 holds the block1, so the mole comes to rest in row 1, at y = 160.
    EXPECT_EQ(mole->position(), (Vector2 { 0.0f, 160.0f }));
    EXPECT_FALSE(mole->isJumping);
    EXPECT_EQ(mole->depth(), 2.0);
}

TEST_F(MoleCharacterTest, APowerBoxRaisesTheAttackPowerShownOnTheNextFrame)
{
    start(rowsLayout({ "222p22" }));
    settle();
    press(Direction::down);
    EXPECT_EQ(mole->attackPower, 4);
    EXPECT_EQ(shownNumber(*mole->powerDisplay), QStringLiteral("3.0"));
    // The power itself rises with the key press, but the number shown is only brought up to date
    // by the frames that follow.
    game->step(0.016);
    game->step(0.0);
    EXPECT_EQ(shownNumber(*mole->powerDisplay), QStringLiteral("4.0"));
}

TEST_F(MoleCharacterTest, ReachingDepthHundredPublishesSuccessOnceWithOnePopup)
{
    BusRecorder recorder({ QStringLiteral("GameSuccess") });
    // Touching blocks of one kind break together. Column 3 is all block1 between columns of
    // block2, so breaking its top block clears the whole shaft and nothing beside it.
    start([](int column, int) { return column == 3 ? BlockType::block1 : BlockType::block2; });
    settle();
    // Four hits of 3 are needed for 10 hit points.
    for (int hit = 0; hit < 4; ++hit)
        press(Direction::down);
    // With no block left in the column the answer is 100, one past the last row, 99.
    ASSERT_EQ(field->getGridYPosition(0.0, -1.0), 100.0) << "the whole column went at once";
    settle();
    // The floor of the field holds the mole in row 99, where the depth is 99 + 1 = 100, the depth
    // that counts as success.
    EXPECT_EQ(mole->position().y, 99.0f * 160.0f);
    EXPECT_TRUE(mole->isSuccess);
    EXPECT_EQ(recorder.count(QStringLiteral("GameSuccess")), 1);

    // The mole stays at the winning depth for three more seconds, through a key press as well, and
    // neither the message nor the popup may come again.
    press(Direction::left);
    stepFramesOf(0.1, 30);
    EXPECT_EQ(recorder.count(QStringLiteral("GameSuccess")), 1);
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(popups()[0]->imageName, QStringLiteral("game_success.png"));
    EXPECT_EQ(popups()[0]->position(), (Vector2 { 0.0f, 0.0f }));
}

TEST_F(MoleCharacterTest, WithoutAFieldKeysChangeThePoseAndUpStillJumps)
{
    start(std::nullopt);
    const std::vector<std::pair<Direction, const char*>> presses {
        { Direction::right, "mole_character_right.png" },
        { Direction::left, "mole_character_left.png" },
        { Direction::down, "mole_character_dig.png" },
        { Direction::up, "mole_character_front.png" },
    };
    for (const auto& [direction, image] : presses) {
        press(direction);
        EXPECT_EQ(pose(), QString::fromLatin1(image));
        // No frame runs between the presses, so even Up only sets the velocity and leaves the
        // height as it was.
        EXPECT_EQ(mole->position(), (Vector2 { 0.0f, -320.0f }));
    }
    EXPECT_TRUE(mole->isJumping);
    EXPECT_EQ(mole->velocity.y, -1200.0f);
}

TEST_F(MoleCharacterTest, PayloadsOfTheWrongTypeAreIgnoredWithAConsoleLine)
{
    start(rowsLayout({}));
    // Captures from here on, after loading, so that just the lines for the three payloads are
    // counted.
    ConsoleCapture console;
    EventBus::instance().publish(QStringLiteral("CharacterMove"), 3);
    // The right type this time, but a value that is none of the four directions.
    EventBus::instance().publish(QStringLiteral("CharacterMove"), static_cast<Direction>(9));
    EventBus::instance().publish(QStringLiteral("AddAttackPower"), 1.0);
    EXPECT_EQ(console.lines().size(), 3);
    EXPECT_EQ(mole->attackPower, 3);
    // No step has run since start, so any change of position would have come from one of the
    // payloads.
    EXPECT_EQ(mole->position(), (Vector2 { 0.0f, -320.0f }));
    EXPECT_EQ(field->blocks.size(), 600u);
}

// Here the field is not the mole's sibling but the world's child, so it outlives the mole: a
// removed mole that still heard the keys would dig into it (and read freed memory doing so).
TEST_F(MoleCharacterTest, OnceRemovedItHearsNothingAndItsDisplaysLeaveTheHud)
{
    start(std::nullopt);
    field = game->world()->add(std::make_unique<BlockManagerComponent>(layoutDraws(rowsLayout({ "111111" }))));
    mole->blockManager = field;
    settle();
    ASSERT_EQ(findAll<GuITimerComponent>(game->camera()->viewport()).size(), 2u);
    BlockComponent* beneath = field->blocks.at(300);
    ASSERT_EQ(beneath->hp, 10);

    // The displays are children of the viewport, not of the screen, so they do not go with this
    // subtree and have to be taken out separately.
    screen->removeFromParent();
    game->step(0.0);
    game->step(0.0);
    EXPECT_EQ(EventBus::instance().subscriberCount(QStringLiteral("CharacterMove")), 0);
    EXPECT_EQ(EventBus::instance().subscriberCount(QStringLiteral("AddAttackPower")), 0);
    EXPECT_TRUE(findAll<GuITimerComponent>(game->camera()->viewport()).empty());
    ASSERT_TRUE(findAll<MoleCharacter>(*game->world()).empty());

    // Four hits of 3 would break the block of 10, so a mole that still listened could not go
    // unnoticed.
    for (int hit = 0; hit < 4; ++hit) {
        press(Direction::down);
        EventBus::instance().publish(QStringLiteral("AddAttackPower"), 1);
    }
    game->step(0.1);
    EXPECT_EQ(beneath->hp, 10) << "nobody dug";
    EXPECT_EQ(field->blocks.size(), 600u);
}

}
