/*
 * Checks one block on its own: its values on load, the loss of hit points, the bonus it publishes,
 * its fade and removal, and the bar drawn above it. Each test puts blocks into the world of a
 * fresh game and steps it, because additions, effects and removals take hold in steps. Hits go
 * straight to the block, without the manager that spreads them to neighbours. The drawing test
 * renders a block into an image and reads single pixels on both sides of each expected edge.
 */
#include "engine/opacity_effect.h"
#include "engine/sprite_component.h"
#include "game/block_component.h"
#include "support/gameplay_support.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

class BlockComponentTest : public ::testing::Test {
protected:
    // The step of zero seconds lets the block join the tree and load without moving time on. The
    // world owns the block, so the returned pointer is good only while the block stays in the
    // tree.
    BlockComponent* addBlock(BlockType kind, Vector2 grid = { 0.0f, 0.0f })
    {
        BlockComponent* block = game->world()->add(std::make_unique<BlockComponent>(grid, 300, kind));
        game->step(0.0);
        return block;
    }

    std::unique_ptr<Game> game = makeCameraGame();
};

TEST_F(BlockComponentTest, TakesTheKindsHitPointsAndPlaceOnLoad)
{
    BlockComponent* block = addBlock(BlockType::block4, { -3.0f, 7.0f });
    EXPECT_EQ(block->hp, 40);
    EXPECT_EQ(block->maxHp, 40);
    // A grid cell is 160 units wide and high: -3 * 160 = -480 and 7 * 160 = 1120.
    EXPECT_EQ(block->position(), (Vector2 { -480.0f, 1120.0f }));
    EXPECT_EQ(block->size(), (Vector2 { 160.0f, 160.0f }));
    ASSERT_NE(block->blockSprite, nullptr);
    EXPECT_EQ(block->blockSprite->sprite()->name(), QStringLiteral("game_block4.png"));
}

TEST_F(BlockComponentTest, ABlock1HitWithPowerThreeBreaksOnTheFourthHitWithZeroHitPoints)
{
    BlockComponent* block = addBlock(BlockType::block1);
    // Ten hit points fall to 7, 4 and 1; the fourth hit would give -2, but the count stops at 0.
    const std::vector<std::pair<bool, int>> expected { { false, 7 }, { false, 4 }, { false, 1 }, { true, 0 } };
    for (const auto& [destroyed, hp] : expected) {
        EXPECT_EQ(block->hitBlock(3), destroyed);
        EXPECT_EQ(block->hp, hp);
    }
    EXPECT_TRUE(block->isDestroyed());
}

struct SingleHit {
    BlockType kind;
    int power;
    bool destroyed;
    int hpAfter;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SingleHit; without it a failure would show the parameter as raw bytes.
void PrintTo(const SingleHit& hit, std::ostream* out)
{
    *out << toString(hit.kind).toStdString() << " hit with power " << hit.power;
}

class BlockComponentHitTest : public BlockComponentTest, public ::testing::WithParamInterface<SingleHit> { };

TEST_P(BlockComponentHitTest, OneHit)
{
    const SingleHit& hit = GetParam();
    BlockComponent* block = addBlock(hit.kind);
    EXPECT_EQ(block->hitBlock(hit.power), hit.destroyed);
    EXPECT_EQ(block->hp, hit.hpAfter);
}

// For block5, 50 is exactly enough and 49 leaves 1. The 1000 against block2 checks that a large
// surplus still ends at 0.
INSTANTIATE_TEST_SUITE_P(Gameplay, BlockComponentHitTest,
    ::testing::Values(SingleHit { BlockType::block5, 50, true, 0 }, SingleHit { BlockType::block5, 49, false, 1 },
        SingleHit { BlockType::block2, 1000, true, 0 }, SingleHit { BlockType::item1, 1, true, 0 },
        SingleHit { BlockType::item2, 1, true, 0 },
        // A hit without power takes nothing, and a negative power never heals a block.
        SingleHit { BlockType::block3, 0, false, 30 }, SingleHit { BlockType::block3, -5, false, 30 }));

struct Bonus {
    BlockType kind;
    const char* topic; // empty: no bonus
    EventPayload payload;
};

void PrintTo(const Bonus& bonus, std::ostream* out)
{
    *out << toString(bonus.kind).toStdString();
}

class BlockComponentBonusTest : public BlockComponentTest, public ::testing::WithParamInterface<Bonus> { };

TEST_P(BlockComponentBonusTest, IsPublishedOnceHoweverOftenTheBrokenBlockIsHit)
{
    const Bonus& bonus = GetParam();
    // Listening has to start before the first hit, since the bonus goes out when the block breaks.
    BusRecorder recorder({ QStringLiteral("ChangeLeftTime"), QStringLiteral("AddAttackPower") });
    BlockComponent* block = addBlock(bonus.kind);
    EXPECT_TRUE(block->hitBlock(100));
    EXPECT_TRUE(block->hitBlock(100)) << "a broken block answers true again";
    block->destory();
    // A tenth of a second lets the fade begin yet ends well before the half second after which the
    // block leaves, so the effects can still be counted.
    game->step(0.1);

    if (QString::fromLatin1(bonus.topic).isEmpty()) {
        EXPECT_TRUE(recorder.entries.empty());
    } else {
        ASSERT_EQ(recorder.entries.size(), 1u);
        EXPECT_EQ(recorder.entries[0].topic, QString::fromLatin1(bonus.topic));
        // The comparison covers the type as well as the value: an int 10 would not equal the
        // double 10.0.
        EXPECT_EQ(recorder.entries[0].payload, bonus.payload);
    }
    EXPECT_EQ(findAll<OpacityEffect>(*block).size(), 1u) << "one fade, not one per hit";
}

INSTANTIATE_TEST_SUITE_P(Gameplay, BlockComponentBonusTest,
    ::testing::Values(Bonus { BlockType::block1, "", {} }, Bonus { BlockType::block5, "", {} },
        Bonus { BlockType::item1, "ChangeLeftTime", EventPayload { 10.0 } },
        Bonus { BlockType::item2, "AddAttackPower", EventPayload { 1 } }));

TEST_F(BlockComponentTest, FadesForHalfASecondThenLeavesTheTree)
{
    BlockComponent* block = addBlock(BlockType::block1);
    block->hitBlock(10);
    game->step(0.49);
    ASSERT_EQ(findAll<BlockComponent>(*game->world()).size(), 1u) << "still fading at 0.49 s";
    // After 0.49 of 0.5 seconds the fade is 98% done: 1 - 0.98 = 0.02.
    EXPECT_NEAR(block->blockSprite->opacity(), 0.02, 1e-6);
    EXPECT_EQ(block->opacity(), 1.0) << "only the picture fades; the bar stays";

    // This completes the half second. The empty step after it carries out a removal that waits for
    // the next lifecycle step; from then on the block pointer must not be used.
    game->step(0.01);
    game->step(0.0);
    EXPECT_TRUE(findAll<BlockComponent>(*game->world()).empty());
    EXPECT_EQ(game->world()->children().size(), 0u);
}

// Draws a block at (20, 30) of a black 200 x 200 picture; its bar lies at y 15 to 25.
QImage drawBlock(BlockComponent& block)
{
    QImage picture(200, 200, QImage::Format_ARGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    // Only a block at position (0, 0) lands at the stated place, since its own position is added
    // to this shift.
    painter.translate(20, 30);
    block.renderTree(painter);
    return picture;
}

TEST_F(BlockComponentTest, DrawsTheHitPointBarInTheKindsColourAboveItsTopEdge)
{
    BlockComponent* block = addBlock(BlockType::block1);
    block->hitBlock(3);
    QImage picture = drawBlock(*block);
    const QRgb blue = 0xFF2196F3;
    EXPECT_EQ(picture.pixel(20 + 15, 20), blue) << "starts at x 15";
    // The bar covers x 15 up to but not including 106, so 105 is its last coloured column and 106
    // is already background.
    EXPECT_EQ(picture.pixel(20 + 105, 20), blue) << "7 of 10: 15 + 130 * 0.7 = 106";
    EXPECT_EQ(picture.pixel(20 + 106, 20), 0xFF000000u);
    EXPECT_EQ(picture.pixel(20 + 14, 20), 0xFF000000u);
    EXPECT_EQ(picture.pixel(60, 30 - 15), blue) << "top at -15";
    EXPECT_EQ(picture.pixel(60, 30 - 16), 0xFF000000u);
    EXPECT_EQ(picture.pixel(60, 30 - 6), blue) << "bottom at -5";
    EXPECT_EQ(picture.pixel(60, 30 - 5), 0xFF000000u) << "a gap of 5 pixels above the block";

    BlockComponent* item = addBlock(BlockType::item1, { 1.0f, 0.0f });
    // Grid x 1 placed the item at 160; moving it to the origin makes the same pixel offsets hold
    // as for the first block.
    item->setPosition({ 0.0f, 0.0f });
    picture = drawBlock(*item);
    EXPECT_EQ(picture.pixel(20 + 144, 20), 0xFFFFFFFFu) << "full length 130 at full hit points";
    EXPECT_EQ(picture.pixel(20 + 145, 20), 0xFF000000u);

    item->hitBlock(1);
    picture = drawBlock(*item);
    EXPECT_EQ(picture.pixel(20 + 16, 20), 0xFF000000u) << "a block broken by a hit has no bar";
}

}
