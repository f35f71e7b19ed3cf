#include "app/scripted_field.h"

#include "game/block_manager_component.h"
#include "game/block_type.h"

#include <array>
#include <memory>

namespace {

// Column index 3 is the mole's (grid x 0).
BlockType readmeKindAt(int column, int row)
{
    if (column == 3 && row == 0)
        return BlockType::item1;
    if (column == 3 && row == 1)
        return BlockType::item2;
    if (row == 2 || (row == 3 && column >= 2))
        return BlockType::block1;
    static constexpr std::array<BlockType, 4> mix { BlockType::block2, BlockType::block3, BlockType::block4,
        BlockType::block5 };
    return mix[size_t((column + 2 * row) % 4)];
}

}

namespace ScriptedField {

// The draw that makes selectBlock() pick that kind: the middle of its share of [0, 1).
double drawFor(BlockType kind)
{
    static const std::array<double, blockTypeCount> weights = BlockManagerComponent().blockWeights;
    double low = 0.0;
    for (int index = 0; index < blockTypeIndex(kind); ++index)
        low += weights[size_t(index)];
    return low + weights[size_t(blockTypeIndex(kind))] / 2.0;
}

std::function<double()> readmeField()
{
    // A field takes one draw a cell, in order, so each game starts over at the top-left cell.
    auto cell = std::make_shared<int>(0);
    return [cell] {
        const int index = (*cell)++ % (BlockManagerComponent::columns * BlockManagerComponent::rows);
        return drawFor(readmeKindAt(index % BlockManagerComponent::columns, index / BlockManagerComponent::columns));
    };
}

Choice fromEnvironment()
{
    if (!qEnvironmentVariableIsSet("TUNNIX_SCRIPTED_FIELD"))
        return {};
    const QString name = qEnvironmentVariable("TUNNIX_SCRIPTED_FIELD");
    if (name == QStringLiteral("readme"))
        return { readmeField(), {} };
    return { {}, QStringLiteral("TUNNIX_SCRIPTED_FIELD: unknown field \"%1\" (known: readme)").arg(name) };
}

}
