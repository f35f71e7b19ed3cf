#include "game/game_component.h"

#include <cmath>

Vector2 GameComponent::gridPosition() const
{
    return { float(double(position().x) / gridSize), float(double(position().y) / gridSize) };
}

void GameComponent::setGridPosition(Vector2 grid)
{
    // std::round takes halves away from zero: -0.5 px becomes -1, 479.5 px becomes 480.
    const double px = std::round(double(grid.x) * gridSize);
    const double py = std::round(double(grid.y) * gridSize);
    // Written as a positive test so that a NaN column is refused as well.
    if (!(px > leftPixelBound && px < rightPixelBound))
        return;
    setPosition({ float(px), float(py) });
}

void GameComponent::moveRight()
{
    setGridPosition(gridPosition() + Vector2 { 1.0f, 0.0f });
}

void GameComponent::moveLeft()
{
    setGridPosition(gridPosition() + Vector2 { -1.0f, 0.0f });
}
