#include "engine/camera_component.h"
#include "game/block_component.h"
#include "game/bonus_rise.h"
#include "game/break_effects.h"
#include "game/chip_burst.h"
#include "support/checked_view.h"
#include "support/gameplay_support.h"

#include <gtest/gtest.h>
#include <set>

namespace {

// A block field in a running game under the game's camera, which stands at the world origin:
// the view shows world y -525 to 525, that is rows 0 to 3 of the field.
class BreakEffectsTest : public ::testing::Test {
protected:
    BlockManagerComponent* makeField(FieldLayout layout)
    {
        BlockManagerComponent* made = game->world()->add(std::make_unique<BlockManagerComponent>(layoutDraws(std::move(layout))));
        game->step(0.0);
        return made;
    }

    std::vector<ChipBurst*> bursts() { return findAll<ChipBurst>(*game->world()); }
    std::vector<BonusRise*> bonuses() { return findAll<BonusRise>(*game->world()); }
    // One frame, then the lifecycle step that carries out what it asked for.
    void frame(double dt)
    {
        game->step(dt);
        game->processLifecycle();
    }

    std::unique_ptr<Game> game = makeCameraGame();
};

TEST_F(BreakEffectsTest, ABlockBreakingInViewThrowsOneBurstOfItsColourFromItsCentreGoneBeforeTheBlock)
{
    BlockManagerComponent* field = makeField(rowsLayout({ "121212", "212121" }));
    ASSERT_TRUE(field->hitBlock({ -2.0f, 0.0f }, 100));
    frame(0.0);
    ASSERT_EQ(bursts().size(), 1u);
    ChipBurst* burst = bursts()[0];
    EXPECT_EQ(burst->kind(), BlockType::block2);
    EXPECT_EQ(burst->parent(), field->parent()) << "beside the field, in the screen that holds it";
    EXPECT_EQ(burst->priority(), BreakEffects::effectsPriority);
    EXPECT_EQ(burst->position(), (Vector2 { -240.0f, 80.0f })) << "the centre of cell (-2, 0)";
    EXPECT_EQ(ChipBurst::chipImageName(BlockType::block2), QStringLiteral("chip_block2.png"));
    EXPECT_TRUE(bonuses().empty()) << "a plain block has no bonus";

    frame(0.44);
    EXPECT_EQ(bursts().size(), 1u);
    frame(0.02);
    EXPECT_TRUE(bursts().empty()) << "gone within half a second";
    EXPECT_EQ(findAll<BlockComponent>(*field).size(), 600u) << "while the block still fades";
}

// In a window at the frame timer's steps: the frame a burst ends on erases its last chips, and
// every frame of the break equals the same frame drawn whole. (The block's fade repaints its
// cell every frame; a burst that ended without saying so was drawn again there as nothing and
// forgot where its last faint chips were, which then stayed on screen.)
TEST_F(BreakEffectsTest, ABreakInAWindowLeavesNoChipBehind)
{
    BlockManagerComponent* field = makeField(rowsLayout({ "121212", "212121" }));
    Game& running = *game;
    CheckedView checked(std::move(game));
    GameView& view = checked.view;
    const QStringList& faults = checked.messages;
    ASSERT_TRUE(checked.show());
    view.advance(0.0, GameView::Paint::now);
    ASSERT_TRUE(field->hitBlock({ -2.0f, 0.0f }, 100));
    // 0.64 s: past the burst's end and the block's fade.
    for (int frame = 0; frame < 40; ++frame)
        view.advance(0.016, GameView::Paint::now);
    EXPECT_TRUE(findAll<ChipBurst>(*running.world()).empty());
    EXPECT_GT(view.frameCheck()->framesChecked(), 25);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// Every kind's chips are its own picture, and every picture is shipped.
TEST_F(BreakEffectsTest, EveryKindHasItsOwnChipPicture)
{
    QStringList names;
    for (int index = 0; index < blockTypeCount; ++index) {
        const QString name = ChipBurst::chipImageName(*blockTypeAt(index));
        EXPECT_FALSE(Images::instance().load(name)->isNull()) << name.toStdString();
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
        names.append(name);
    }
}

// Row 0 holds a group of five block1s across columns -3 to 1; row 1 a group of three below the
// first. Breaking one breaks all eight, and each throws its own burst.
TEST_F(BreakEffectsTest, AGroupBreakThrowsOneBurstPerBlock)
{
    BlockManagerComponent* field = makeField(rowsLayout({ "111112", "111222", "222111" }));
    ASSERT_TRUE(field->hitBlock({ 0.0f, 0.0f }, 100));
    frame(0.0);
    const auto thrown = bursts();
    ASSERT_EQ(thrown.size(), 8u);
    std::set<std::pair<float, float>> centres;
    for (ChipBurst* burst : thrown) {
        EXPECT_EQ(burst->kind(), BlockType::block1);
        centres.insert({ burst->position().x, burst->position().y });
    }
    EXPECT_EQ(centres.size(), 8u) << "one per block, each from its own block";
}

// The camera shows rows 0 to 3; a group reaching down to row 9 throws bursts only in view.
TEST_F(BreakEffectsTest, BlocksOutOfViewThrowNothing)
{
    BlockManagerComponent* field = makeField([](int column, int row) {
        if (column == 0 && row < 10)
            return BlockType::block3;
        return (column + row) % 2 == 0 ? BlockType::block1 : BlockType::block2;
    });
    ASSERT_TRUE(field->hitBlock({ -3.0f, 0.0f }, 100));
    frame(0.0);
    EXPECT_EQ(field->blocks.size(), 590u);
    ASSERT_EQ(bursts().size(), 4u) << "rows 0 to 3";
    for (ChipBurst* burst : bursts())
        EXPECT_LT(burst->position().y - 80.0f, 525.0f) << "the block's top edge is in view";

    // With the camera down at the field's bottom, a break at the top shows nothing.
    game->camera()->moveTo({ 0.0f, 15000.0f });
    ASSERT_TRUE(field->hitBlock({ 2.0f, 1.0f }, 100));
    frame(0.0);
    EXPECT_EQ(bursts().size(), 4u);
}

struct Bonus {
    BlockType kind;
    const char* text;
    const char* icon;
};

class BreakEffectsBonusTest : public BreakEffectsTest, public ::testing::WithParamInterface<Bonus> { };

TEST_P(BreakEffectsBonusTest, AnItemBoxsBonusRisesFromItAndFadesAway)
{
    const Bonus& bonus = GetParam();
    BlockManagerComponent* field = makeField([&](int column, int row) {
        if (column == 3 && row == 1)
            return bonus.kind;
        return (column + row) % 2 == 0 ? BlockType::block1 : BlockType::block2;
    });
    ASSERT_TRUE(field->hitBlock({ 0.0f, 1.0f }, 1));
    frame(0.0);
    ASSERT_EQ(bonuses().size(), 1u);
    BonusRise* rise = bonuses()[0];
    EXPECT_EQ(rise->text(), QString::fromUtf8(bonus.text));
    EXPECT_EQ(rise->iconName(), QString::fromLatin1(bonus.icon));
    EXPECT_FALSE(Images::instance().load(rise->iconName())->isNull());
    EXPECT_EQ(rise->position(), (Vector2 { 80.0f, 240.0f })) << "from the box's centre";
    EXPECT_EQ(bursts().size(), 1u) << "the box throws its chips too";

    frame(0.3);
    const float risen = 240.0f - rise->position().y;
    EXPECT_GT(risen, 50.0f);
    frame(0.3);
    EXPECT_GT(240.0f - rise->position().y, risen) << "still rising";
    const auto pictures = findAll<PositionComponent>(*rise);
    for (PositionComponent* part : pictures) {
        if (part != rise) {
            EXPECT_LT(part->opacity(), 1.0) << "fading";
        }
    }
    frame(0.31);
    EXPECT_TRUE(bonuses().empty()) << "gone after " << BonusRise::lifetime << " s";
}

INSTANTIATE_TEST_SUITE_P(Gameplay, BreakEffectsBonusTest,
    ::testing::Values(Bonus { BlockType::item1, "+10", "icon_clock.png" }, Bonus { BlockType::item2, "+1", "icon_power.png" }));

// A block on its own outside any game makes nothing: there is no view to show it in.
TEST(BreakEffectsOutsideAGameTest, NothingIsMade)
{
    World world;
    BlockComponent* block = world.add(std::make_unique<BlockComponent>(Vector2 { 0.0f, 0.0f }, 300, BlockType::item1));
    EXPECT_FALSE(BreakEffects::isInView(*block));
    block->destory();
    EXPECT_TRUE(world.children().empty());
}

}
