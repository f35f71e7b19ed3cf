/*
 * Checks that an index from 0 to 6 names a block kind, while 7 and -1 give no value.
 */
#include "game/block_type.h"

#include <gtest/gtest.h>

namespace {

TEST(BlockTypeTest, IndexesOutsideTheSevenKindsNameNoKind)
{
    EXPECT_EQ(blockTypeAt(0), BlockType::block1);
    EXPECT_EQ(blockTypeAt(6), BlockType::item2);
    EXPECT_EQ(blockTypeAt(7), std::nullopt);
    EXPECT_EQ(blockTypeAt(-1), std::nullopt);
    EXPECT_EQ(toString(BlockType::item1), QStringLiteral("BlockType.item1"));
}

} // namespace
