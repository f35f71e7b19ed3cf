#pragma once

#include <QColor>
#include <QString>
#include <optional>

// The seven kinds of block. The order is binding: the block field draws an index and takes the
// kind at that index, and its draw weights follow the same order.
enum class BlockType { block1,
    block2,
    block3,
    block4,
    block5,
    item1,
    item2 };

inline constexpr int blockTypeCount = 7;

// The kind at an index from 0 to 6; none for any other index.
std::optional<BlockType> blockTypeAt(int index);
int blockTypeIndex(BlockType type);

// File name of the kind's picture in the image folder.
QString blockImageName(BlockType type);
// Hit points of a fresh block of that kind.
int blockHitPoints(BlockType type);
// Colour of the hit-point bar, fully opaque.
QColor blockBarColor(BlockType type);
// "BlockType." followed by the value's name.
QString toString(BlockType type);
