#pragma once

#include "engine/position_component.h"
#include "game/block_type.h"

#include <array>
#include <functional>
#include <optional>
#include <random>
#include <unordered_map>

class BlockComponent;

// The field of 6 columns by 100 rows of blocks, each kind drawn by weight. It answers the mole's
// hits, breaks whole same-kind groups at once, and tells where the ground lies in a column.
class BlockManagerComponent : public PositionComponent {
public:
    static constexpr int columns = 6;
    static constexpr int rows = 100;
    // Grid x of the leftmost column; column index c is grid x + 3.
    static constexpr int firstColumnX = -3;

    using RandomSource = std::function<double()>;

    // Draws each kind from source, whose every call gives a number in [0, 1); without one, from
    // an unseeded generator, as the game does.
    explicit BlockManagerComponent(RandomSource source = {});
    ~BlockManagerComponent() override;

    // Draw weight of each kind, in the order of BlockType.
    std::array<double, blockTypeCount> blockWeights { 0.35, 0.25, 0.2, 0.1, 0.05, 0.025, 0.025 };
    // The blocks still standing, by block key. The blocks are this field's children; a
    // destroyed block leaves the map at once and the tree after its fade.
    std::unordered_map<int, BlockComponent*> blocks;

    // The index of a kind, drawn by weight: the first whose running sum is greater than r.
    int selectBlock();
    // True when the cell at that grid position is free now: above the field, empty, or its
    // block destroyed by this hit. False while a block still stands there.
    bool hitBlock(Vector2 gridPosition, int power);
    // Destroys every block of that kind joined to the position along edges, depth first
    // (up, down, left, right).
    void destroyAdjacentBlocks(Vector2 gridPosition, BlockType kind);
    // The row of the first block below the given position in its column, or 100.
    double getGridYPosition(double gridX, double gridY) const;

    // The block key of the cell at a grid position, or none outside the field.
    static std::optional<int> blockKeyAt(double gridX, double gridY);
    BlockComponent* blockAt(Vector2 gridPosition) const;

protected:
    void onLoad() override;
    void onRemove() override;

private:
    double drawUniform();
    int reportBadDraw(double r, int index);

    RandomSource m_source;
    std::mt19937_64 m_generator;
    std::uniform_real_distribution<double> m_uniform { 0.0, 1.0 };
    bool m_reportedBadDraw = false;
};
