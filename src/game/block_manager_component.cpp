#include "game/block_manager_component.h"

#include "game/block_component.h"
#include "platform/console.h"
#include "platform/sound_effects.h"

#include <cmath>
#include <vector>

namespace {

const std::array<Vector2, 4> neighbourSteps { { { 0, -1 }, { 0, 1 }, { -1, 0 }, { 1, 0 } } };

}

BlockManagerComponent::BlockManagerComponent(RandomSource source)
    : m_source(std::move(source))
    , m_generator(std::random_device {}())
{
}

BlockManagerComponent::~BlockManagerComponent() = default;

double BlockManagerComponent::drawUniform()
{
    return m_source ? m_source() : m_uniform(m_generator);
}

int BlockManagerComponent::selectBlock()
{
    const double r = drawUniform();
    if (!(r >= 0.0 && r < 1.0))
        return reportBadDraw(r, r >= 1.0 ? blockTypeCount - 1 : 0);
    double sum = 0.0;
    for (int index = 0; index < blockTypeCount; ++index) {
        sum += blockWeights[size_t(index)];
        if (sum > r)
            return index;
    }
    // Only weights that add up to less than 1 get here.
    return reportBadDraw(r, blockTypeCount - 1);
}

int BlockManagerComponent::reportBadDraw(double r, int index)
{
    if (!m_reportedBadDraw) {
        m_reportedBadDraw = true;
        Console::writeLine(QStringLiteral("block field: the draw %1 finds no kind (draws must lie in [0, 1) and "
                                          "the weights add up to 1); using %2")
                               .arg(r)
                               .arg(toString(*blockTypeAt(index))));
    }
    return index;
}

void BlockManagerComponent::onLoad()
{
    // One draw per block, row by row from the top, each row from left to right; then the blocks
    // join the field in the same order, which is also the order they are drawn in.
    std::vector<std::unique_ptr<BlockComponent>> made;
    made.reserve(size_t(columns * rows));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const BlockType kind = *blockTypeAt(selectBlock());
            made.push_back(std::make_unique<BlockComponent>(
                Vector2 { float(column + firstColumnX), float(row) }, column * rows + row, kind));
        }
    }
    for (auto& block : made) {
        const int key = block->blockKey;
        blocks[key] = add(std::move(block));
    }
}

void BlockManagerComponent::onRemove()
{
    // The blocks go with the field; nothing may look them up on the way out.
    blocks.clear();
}

std::optional<int> BlockManagerComponent::blockKeyAt(double gridX, double gridY)
{
    const double column = std::trunc(gridX - firstColumnX);
    const double row = std::trunc(gridY);
    // Positive tests, so that NaN lies outside as well.
    if (!(column >= 0 && column < columns && row >= 0 && row < rows))
        return std::nullopt;
    return int(column) * rows + int(row);
}

BlockComponent* BlockManagerComponent::blockAt(Vector2 gridPosition) const
{
    const auto key = blockKeyAt(gridPosition.x, gridPosition.y);
    if (!key)
        return nullptr;
    const auto found = blocks.find(*key);
    return found == blocks.end() ? nullptr : found->second;
}

bool BlockManagerComponent::hitBlock(Vector2 gridPosition, int power)
{
    if (gridPosition.y < 0)
        return true;
    BlockComponent* block = blockAt(gridPosition);
    if (!block)
        return true;
    // Read before the hit, which may start the block's removal.
    const int key = block->blockKey;
    const BlockType kind = block->blockType;
    const Vector2 cell = block->gridPosition();
    if (!block->hitBlock(power)) {
        SoundEffects::instance().play(SoundEffect::hit);
        return false;
    }
    const size_t standing = blocks.size();
    blocks.erase(key);
    destroyAdjacentBlocks(cell, kind);
    // A group sounds bigger than a single block.
    const bool group = standing - blocks.size() > 1;
    SoundEffects::instance().play(group ? SoundEffect::groupBreak : SoundEffect::blockBreak);
    return true;
}

void BlockManagerComponent::destroyAdjacentBlocks(Vector2 gridPosition, BlockType kind)
{
    for (const Vector2 step : neighbourSteps) {
        const Vector2 next = gridPosition + step;
        BlockComponent* block = blockAt(next);
        if (!block || block->blockType != kind)
            continue;
        blocks.erase(block->blockKey);
        block->destory();
        destroyAdjacentBlocks(next, kind);
    }
}

double BlockManagerComponent::getGridYPosition(double gridX, double gridY) const
{
    const double column = std::trunc(gridX - firstColumnX);
    if (!(column >= 0 && column < columns))
        return rows;
    const double start = std::trunc(gridY) + 1;
    // NaN or a start past the bottom finds nothing; a start above the field scans from row 0.
    if (!(start < rows))
        return rows;
    for (int row = start < 0 ? 0 : int(start); row < rows; ++row) {
        if (blocks.contains(int(column) * rows + row))
            return row;
    }
    return rows;
}
