#include "game/block_type.h"

#include <array>

namespace {

struct BlockKind {
    BlockType type;
    const char* name;
    const char* image;
    int hitPoints;
    QRgb barColor;
};

// One row per kind, in the order of the enumeration.
constexpr std::array<BlockKind, blockTypeCount> kinds { {
    { BlockType::block1, "block1", "game_block1.png", 10, 0xFF2196F3 },
    { BlockType::block2, "block2", "game_block2.png", 20, 0xFF4CAF50 },
    { BlockType::block3, "block3", "game_block3.png", 30, 0xFFFFEB3B },
    { BlockType::block4, "block4", "game_block4.png", 40, 0xFFFF9800 },
    { BlockType::block5, "block5", "game_block5.png", 50, 0xFFF44336 },
    { BlockType::item1, "item1", "item_box.png", 1, 0xFFFFFFFF },
    { BlockType::item2, "item2", "blue_box.png", 1, 0xFFFFFFFF },
} };

const BlockKind& kindOf(BlockType type)
{
    // Every value of the enumeration has its row; a value cast from a stray integer falls back
    // to the first row instead of reading past the table.
    const int index = blockTypeIndex(type);
    return kinds[(index >= 0 && index < blockTypeCount) ? size_t(index) : 0];
}

}

std::optional<BlockType> blockTypeAt(int index)
{
    if (index < 0 || index >= blockTypeCount)
        return std::nullopt;
    return kinds[size_t(index)].type;
}

int blockTypeIndex(BlockType type)
{
    return static_cast<int>(type);
}

QString blockImageName(BlockType type)
{
    return QString::fromLatin1(kindOf(type).image);
}

int blockHitPoints(BlockType type)
{
    return kindOf(type).hitPoints;
}

QColor blockBarColor(BlockType type)
{
    return QColor::fromRgba(kindOf(type).barColor);
}

QString toString(BlockType type)
{
    return QStringLiteral("BlockType.") + QString::fromLatin1(kindOf(type).name);
}
