#pragma once

#include "engine/images.h"
#include "engine/position_component.h"
#include "game/block_type.h"

#include <array>

// A handful of chips thrown from a breaking block, in the colour of its kind: they burst
// upwards and outwards, fall, spin and fade, and the burst removes itself before the block's
// own half-second fade is over. One component draws all its chips, so a group break of many
// blocks costs one small component per block.
class ChipBurst : public PositionComponent {
public:
    static constexpr int chipCount = 6;
    static constexpr double lifetime = 0.45;
    static constexpr float chipSide = 34.0f;

    // Centred on that point of the parent; seed picks the chips' directions, so that
    // neighbouring bursts differ while every run looks the same.
    ChipBurst(Vector2 centre, BlockType kind, unsigned seed);

    // The chip picture of a kind: its rim colour, or the box's for the two items.
    static QString chipImageName(BlockType kind);

    BlockType kind() const { return m_kind; }
    double age() const { return m_age; }

protected:
    void update(double dt) override;
    void render(QPainter& painter) override;
    QRectF paintBounds() const override;

private:
    struct Chip {
        QPointF position;
        QPointF velocity;
        double angle = 0.0;
        double spin = 0.0;
    };

    BlockType m_kind;
    SpritePtr m_sprite;
    std::array<Chip, chipCount> m_chips;
    double m_age = 0.0;
};
