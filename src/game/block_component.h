#pragma once

#include "game/block_type.h"
#include "game/game_component.h"

class SpriteComponent;

// One cell of the block field: shows its kind's picture, draws a hit-point bar just above its
// top edge, takes hits, and on destruction hands out its bonus, fades out and removes itself.
class BlockComponent : public GameComponent {
public:
    static constexpr double fadeSeconds = 0.5;

    BlockComponent(Vector2 gridPosition, int blockKey, BlockType blockType);

    BlockType blockType;
    // (column + 3) * 100 + row of the block's cell.
    int blockKey;
    int hp = 1;
    int maxHp = 1;
    // A child of this block, made on load; null before that.
    SpriteComponent* blockSprite = nullptr;

    // Both hit points become the kind's.
    void setHP();
    // Takes that many hit points; true when the block is destroyed (now or earlier). A power
    // below 1 takes nothing, so a stray negative power can never heal a block.
    bool hitBlock(int power);
    // Publishes the kind's bonus once, fades the picture out and then removes the block. Later
    // calls do nothing.
    void destory();
    bool isDestroyed() const { return m_destroyed; }

    // The hit-point bar above the block; the picture is a child.
    QRectF paintBounds() const override;

protected:
    void onLoad() override;
    // The hit points are open fields, so a change to them is noticed here, once a frame.
    void update(double dt) override;
    void render(QPainter& painter) override;

private:
    bool m_destroyed = false;
    int m_reportedHp = -1;
    int m_reportedMaxHp = -1;
};
