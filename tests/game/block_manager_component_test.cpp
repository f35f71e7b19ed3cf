/*
 * Checks the field of 6 columns by 100 rows: how random draws choose its kinds, how a hit spreads
 * through a group, and how the first block below a position is found. Tests of the draws build a
 * bare manager with a number source of their own; the others turn a layout into draws and load the
 * field in a game. Three ways of naming a place meet here: a cell (column index, row), a key for
 * the blocks map and a grid position whose x starts at -3. The helpers convert between them.
 */
#include "game/block_component.h"
#include "support/console_capture.h"
#include "support/gameplay_support.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <set>

namespace {

using Cell = std::pair<int, int>; // column index 0 to 5, row

// Rows stay below 100, so keys are unique: cell (3, 50) gives 350 and the last cell (5, 99) gives
// 599.
int keyOf(Cell cell)
{
    return cell.first * 100 + cell.second;
}

// A grid position inside a cell: column index c is grid x c - 3.
Vector2 gridOf(Cell cell)
{
    return { float(cell.first - 3), float(cell.second) };
}

class BlockManagerComponentTest : public ::testing::Test {
protected:
    // The layout reaches the manager as a source of draws, so the normal filling code runs. The
    // step loads the field; before it there are no blocks to look up. The game's world owns the
    // result.
    BlockManagerComponent* makeField(FieldLayout layout)
    {
        BlockManagerComponent* made = game->world()->add(std::make_unique<BlockManagerComponent>(layoutDraws(std::move(layout))));
        game->step(0.0);
        return made;
    }

    // Gives the keys from 0 to 599 that have no entry in the map, which is how the tests see which
    // blocks a hit took away.
    std::set<int> missingKeys(const BlockManagerComponent& field) const
    {
        std::set<int> missing;
        for (int key = 0; key < 600; ++key) {
            if (!field.blocks.contains(key))
                missing.insert(key);
        }
        return missing;
    }

    std::unique_ptr<Game> game = makeCameraGame();
};

TEST(BlockManagerComponentDrawTest, KindsComeOutWithTheirWeights)
{
    // The fixed seed makes each run draw the same numbers.
    std::mt19937_64 generator(20240611);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    BlockManagerComponent field([&] { return uniform(generator); });
    constexpr int draws = 200000;
    std::array<int, blockTypeCount> counts {};
    for (int draw = 0; draw < draws; ++draw)
        ++counts[size_t(field.selectBlock())];
    const std::array<double, blockTypeCount> shares { 0.35, 0.25, 0.2, 0.1, 0.05, 0.025, 0.025 };
    for (size_t kind = 0; kind < shares.size(); ++kind) {
        // The allowed error shrinks with the share: for 0.35 it is about 0.0053, for 0.025 about
        // 0.0017.
        const double p = shares[kind];
        // Five standard deviations: a seeded run that is right never fails, a wrong weight or
        // order does.
        EXPECT_NEAR(double(counts[kind]) / draws, p, 5.0 * std::sqrt(p * (1 - p) / draws)) << "kind " << kind;
    }
}

TEST(BlockManagerComponentDrawTest, TakesTheFirstKindWhoseRunningSumIsStrictlyGreater)
{
    // The running sums are about 0.35, 0.6, 0.8, 0.9, 0.95, 0.975 and 1. A draw equal to a sum
    // belongs to the next kind, so 0.35 gives 1. The sixth sum also lies a rounding step above its
    // decimal value: 0.975 still gives 5, and the next larger double gives 6.
    const std::vector<std::pair<double, int>> table {
        { 0.0, 0 },
        { 0.3499999, 0 },
        { 0.35, 1 },
        { 0.6, 2 },
        { 0.8, 3 },
        { 0.9, 4 },
        // The running sums carry the rounding of their additions: 0.95 lies below the fifth.
        { 0.95, 4 },
        { 0.975, 5 },
        { 0.9750000000000001, 6 },
        { 0.999999, 6 },
    };
    for (const auto& [r, index] : table) {
        EXPECT_EQ(BlockManagerComponent([r] { return r; }).selectBlock(), index) << "r = " << r;
    }
}

TEST(BlockManagerComponentDrawTest, ADrawOutsideZeroToOneGivesTheNearestKindAndOneConsoleLinePerField)
{
    ConsoleCapture console;
    // NaN compares false with everything, so a search for a greater sum alone would find no kind
    // for it. The good draw 0.5 lies between 0.35 and 0.6 and gives 1.
    std::vector<double> draws { 1.0, -0.25, std::numeric_limits<double>::quiet_NaN(), 0.5 };
    size_t next = 0;
    // Four values serve four calls, so each call must take exactly one draw; drawing again after a
    // bad value would shift the results that follow.
    BlockManagerComponent field([&] { return draws[next++]; });
    EXPECT_EQ(field.selectBlock(), 6);
    EXPECT_EQ(field.selectBlock(), 0);
    EXPECT_EQ(field.selectBlock(), 0);
    EXPECT_EQ(field.selectBlock(), 1) << "good draws after a bad one are served as usual";
    // Three of the draws were out of range, but the field reports only the first.
    ASSERT_EQ(console.lines().size(), 1);
    EXPECT_TRUE(console.lines()[0].contains(QStringLiteral("[0, 1)"))) << console.lines()[0].toStdString();
}

TEST_F(BlockManagerComponentTest, FillsSixHundredBlocksRowByRowInTheOrderOfTheDraws)
{
    // Stepping one column changes the kind by 3 and stepping one row by 1, so a mix-up of the two
    // shows: cell (1, 0) has index 3, cell (0, 1) index 1.
    const FieldLayout layout = [](int column, int row) { return *blockTypeAt((column * 3 + row) % blockTypeCount); };
    BlockManagerComponent* field = makeField(layout);
    ASSERT_EQ(field->blocks.size(), 600u);
    ASSERT_EQ(field->children().size(), 600u);
    for (size_t index = 0; index < 600; ++index) {
        // The children lie row by row, while the keys count column by column: child 7 is column 1,
        // row 1, with key 101 and position (-320, 160).
        const int column = int(index % 6), row = int(index / 6);
        auto* block = dynamic_cast<BlockComponent*>(field->children()[index].get());
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->blockKey, column * 100 + row);
        EXPECT_EQ(block->blockType, layout(column, row));
        EXPECT_EQ(block->position(), (Vector2 { float((column - 3) * 160), float(row * 160) }));
        EXPECT_EQ(field->blocks.at(block->blockKey), block);
    }
}

// The destroyed set includes the cell that is hit. The text in what names the case when a failure
// is printed.
struct GroupCase {
    const char* what;
    std::function<BlockType(int, int)> layout;
    Cell hit;
    std::set<Cell> destroyed;
};

void PrintTo(const GroupCase& group, std::ostream* out)
{
    *out << group.what;
}

// block2 everywhere except the block1 cells listed.
FieldLayout block1At(std::set<Cell> cells)
{
    // The cells are captured by value because the layout is called long after this function has
    // returned.
    return [cells](int column, int row) { return cells.contains({ column, row }) ? BlockType::block1 : BlockType::block2; };
}

std::set<Cell> wholeColumn(int column)
{
    std::set<Cell> cells;
    for (int row = 0; row < 100; ++row)
        cells.insert({ column, row });
    return cells;
}

class BlockManagerComponentGroupTest : public BlockManagerComponentTest, public ::testing::WithParamInterface<GroupCase> { };

TEST_P(BlockManagerComponentGroupTest, BreaksTheWholeSameKindGroupAlongEdgesOnly)
{
    const GroupCase& group = GetParam();
    BlockManagerComponent* field = makeField(group.layout);
    // A power of 1000 breaks the struck block whatever its kind, so the case depends on the
    // spreading alone.
    ASSERT_TRUE(field->hitBlock(gridOf(group.hit), 1000));
    std::set<int> expected;
    for (const Cell& cell : group.destroyed)
        expected.insert(keyOf(cell));
    EXPECT_EQ(missingKeys(*field), expected) << group.what;
    // Broken blocks leave the map at once but stay in the tree while they fade. No step runs in
    // between, so all of them can still be counted here.
    int fading = 0;
    for (BlockComponent* block : findAll<BlockComponent>(*field))
        fading += block->isDestroyed() ? 1 : 0;
    EXPECT_EQ(fading, int(expected.size())) << "each block destroyed exactly once";
}

// The edge cases use cells that are neighbours only as numbers: (1, 0) and (0, 99) have the keys
// 100 and 99, and (5, 10) and (0, 11) come one after the other in filling order. In the L-shaped
// group, the block1 at (3, 1) touches the others only at corners and stays.
INSTANTIATE_TEST_SUITE_P(Gameplay, BlockManagerComponentGroupTest,
    ::testing::Values(
        GroupCase { "an L-shaped group; a diagonal neighbour and another kind stop it",
            rowsLayout({ "111222", "212122", "211222" }, BlockType::block3), { 0, 0 },
            { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 1, 1 }, { 1, 2 }, { 2, 2 } } },
        GroupCase { "the top row does not reach the previous column's bottom row", block1At({ { 1, 0 }, { 0, 99 } }),
            { 1, 0 }, { { 1, 0 } } },
        GroupCase { "the bottom row does not reach the next column's top row", block1At({ { 1, 0 }, { 0, 99 } }),
            { 0, 99 }, { { 0, 99 } } },
        GroupCase { "the right column does not reach the next row's left column", block1At({ { 5, 10 }, { 0, 11 } }),
            { 5, 10 }, { { 5, 10 } } },
        GroupCase { "the left column does not reach the previous row's right column", block1At({ { 0, 10 }, { 5, 9 } }),
            { 0, 10 }, { { 0, 10 } } },
        GroupCase { "a whole column at once", block1At(wholeColumn(3)), { 3, 50 }, wholeColumn(3) }));

TEST_F(BlockManagerComponentTest, TwoTouchingTimeBoxesGiveTenSecondsTwice)
{
    BlockManagerComponent* field = makeField(rowsLayout({ "2tt222" }, BlockType::block3));
    BusRecorder recorder({ QStringLiteral("ChangeLeftTime") });
    // The hit lands on one box and the group rule breaks the other, so each publishes its own
    // bonus.
    EXPECT_TRUE(field->hitBlock(gridOf({ 2, 0 }), 1));
    ASSERT_EQ(recorder.entries.size(), 2u);
    for (const auto& entry : recorder.entries)
        EXPECT_EQ(entry.payload, EventPayload { 10.0 });

    EXPECT_TRUE(field->hitBlock(gridOf({ 1, 0 }), 1)) << "a fading block's cell counts as empty";
    EXPECT_EQ(recorder.entries.size(), 2u);
}

TEST_F(BlockManagerComponentTest, AHitThatLeavesTheBlockStandingChangesOnlyItsHitPoints)
{
    BlockManagerComponent* field = makeField(rowsLayout({ "111111" }));
    EXPECT_FALSE(field->hitBlock({ 0.0f, 0.0f }, 3));
    // Grid (0, 0) is column index 3, row 0, hence key 300; block1 goes from 10 to 7.
    EXPECT_EQ(field->blocks.at(300)->hp, 7);
    EXPECT_TRUE(missingKeys(*field).empty());
}

TEST_F(BlockManagerComponentTest, PositionsAboveOrBesideTheFieldAreFree)
{
    BlockManagerComponent* field = makeField(rowsLayout({}));
    // Limits must be checked before a key is formed: column index 3 with row 100 would give 400,
    // the key of the top block in column 4. For a free position hitBlock answers true, as it does
    // for a broken block.
    const std::vector<Vector2> outside { { 0.0f, -0.5f }, { 0.0f, -2.0f }, { -4.0f, 5.0f }, { 3.0f, 5.0f }, { 0.0f, 100.0f } };
    for (const Vector2 position : outside)
        EXPECT_TRUE(field->hitBlock(position, 1000)) << position.x << ", " << position.y;
    EXPECT_TRUE(missingKeys(*field).empty()) << "no block was touched";
    EXPECT_EQ(field->blocks.at(300)->hp, 20) << "y -0.5 is above the field, not row 0";
}

TEST_F(BlockManagerComponentTest, FindsTheFirstBlockBelowAPositionOrRowHundred)
{
    // Column index 3 (grid x 0) loses rows 1 and 2.
    BlockManagerComponent* field = makeField(rowsLayout({ "222222", "222122", "222322" }, BlockType::block4));
    // Rows 1 and 2 of this column differ in kind from each other and from all their neighbours, so
    // each hit removes a single block.
    field->hitBlock({ 0.0f, 1.0f }, 1000);
    field->hitBlock({ 0.0f, 2.0f }, 1000);
    // The scan begins one row below y with its fraction cut off: 2.9 becomes 2 and starts at row
    // 3. Row 100 stands for no block found.
    const std::vector<std::tuple<double, double, double>> table {
        { 0, -2, 0 }, // a fresh top row
        { 0, -0.5, 3 }, // -0.5 is cut to 0, so the scan starts at row 1, past the block of row 0
        { 0, 0, 3 }, // rows 1 and 2 are dug out
        { 0, 2.0, 3 }, // the scan starts at row 3
        { 0, 2.9, 3 },
        { 1, 2.0, 3 },
        { 1, 99, 100 }, // nothing below the bottom row
        { -4, 0, 100 }, // outside the columns
        { 3, 0, 100 },
    };
    for (const auto& [x, y, row] : table)
        EXPECT_EQ(field->getGridYPosition(x, y), row) << x << ", " << y;
}

TEST_F(BlockManagerComponentTest, AnEmptiedColumnGivesRowHundred)
{
    FieldLayout layout = [](int column, int) { return column == 3 ? BlockType::block1 : BlockType::block2; };
    BlockManagerComponent* field = makeField(layout);
    // A power of 10 just breaks the top block1, and the group rule takes the other 99. The block2
    // columns on either side stop it, so column -1 still answers with row 0.
    field->hitBlock({ 0.0f, 0.0f }, 10);
    EXPECT_EQ(field->getGridYPosition(0.0, -2.0), 100.0);
    EXPECT_EQ(field->getGridYPosition(-1.0, -2.0), 0.0);
}

}
