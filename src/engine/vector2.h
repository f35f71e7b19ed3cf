#pragma once

#include <QPointF>
#include <QSizeF>

// A pair of 32-bit floats: positions, sizes, anchors and velocities in game pixels.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x, float y)
        : x(x)
        , y(y) { }

    constexpr Vector2 operator+(Vector2 other) const { return { x + other.x, y + other.y }; }
    constexpr Vector2 operator-(Vector2 other) const { return { x - other.x, y - other.y }; }
    constexpr Vector2 operator*(float factor) const { return { x * factor, y * factor }; }
    constexpr Vector2 operator/(float divisor) const { return { x / divisor, y / divisor }; }
    // Component-wise product, as used for anchor times size.
    constexpr Vector2 scaled(Vector2 other) const { return { x * other.x, y * other.y }; }
    constexpr bool operator==(const Vector2&) const = default;

    QPointF toPointF() const { return { x, y }; }
    QSizeF toSizeF() const { return { x, y }; }
};

// The two anchors the game uses; any other fraction of the size works as well.
namespace Anchor {
inline constexpr Vector2 topLeft { 0.0f, 0.0f };
inline constexpr Vector2 center { 0.5f, 0.5f };
}
