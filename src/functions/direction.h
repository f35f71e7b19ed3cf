#pragma once

#include <QString>

// The mole's movement commands; the mole dispatches on the index, so the order is binding.
enum class Direction { up,
    left,
    right,
    down };

inline QString toString(Direction direction)
{
    switch (direction) {
    case Direction::up:
        return QStringLiteral("Direction.up");
    case Direction::left:
        return QStringLiteral("Direction.left");
    case Direction::right:
        return QStringLiteral("Direction.right");
    case Direction::down:
        return QStringLiteral("Direction.down");
    }
    return {};
}
