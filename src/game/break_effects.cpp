#include "game/break_effects.h"

#include "engine/camera_component.h"
#include "engine/game.h"
#include "game/block_component.h"
#include "game/bonus_rise.h"
#include "game/chip_burst.h"

#include <QRectF>

namespace {

const QColor timeBonusGold(0xFF, 0xC8, 0x3D);
const QColor powerBonusBlue(0x9F, 0xD8, 0xFF);

// The block's rectangle in world coordinates: its own place plus that of every positioned
// component above it.
QRectF worldRect(const BlockComponent& block)
{
    Vector2 corner = block.topLeft();
    for (const Component* above = block.parent(); above; above = above->parent()) {
        if (const auto* placed = dynamic_cast<const PositionComponent*>(above))
            corner = corner + placed->topLeft();
    }
    return QRectF(corner.toPointF(), block.size().toSizeF());
}

}

namespace BreakEffects {

bool isInView(const BlockComponent& block)
{
    const Game* game = block.game();
    if (!game || !game->camera())
        return false;
    const CameraComponent& camera = *game->camera();
    const Vector2 half = camera.resolution() / 2.0f;
    const QRectF view((camera.position() - half).toPointF(), camera.resolution().toSizeF());
    return view.intersects(worldRect(block));
}

void show(const BlockComponent& block)
{
    Component* field = block.parent();
    if (!field || !isInView(block))
        return;
    // The effects go beside the field, into the game screen, so that they fly over the mole,
    // which stands on the field one priority above it. Without a screen, the field holds them.
    Component* host = field->parent() ? field->parent() : field;
    Vector2 centre = block.topLeft() + block.size() / 2.0f;
    if (host != field) {
        if (const auto* placed = dynamic_cast<const PositionComponent*>(field))
            centre = centre + placed->topLeft();
    }
    auto add = [host](std::unique_ptr<PositionComponent> effect) {
        effect->setPriority(effectsPriority);
        host->addChild(std::move(effect));
    };
    add(std::make_unique<ChipBurst>(centre, block.blockType, unsigned(block.blockKey)));
    if (block.blockType == BlockType::item1)
        add(std::make_unique<BonusRise>(centre, QStringLiteral("+10"), QStringLiteral("icon_clock.png"), timeBonusGold));
    else if (block.blockType == BlockType::item2)
        add(std::make_unique<BonusRise>(centre, QStringLiteral("+1"), QStringLiteral("icon_power.png"), powerBonusBlue));
}

}
