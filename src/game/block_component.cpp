#include "game/block_component.h"

#include "engine/images.h"
#include "engine/opacity_effect.h"
#include "engine/sprite_component.h"
#include "functions/event_bus.h"
#include "functions/topics.h"
#include "game/break_effects.h"
#include "platform/sound_effects.h"

#include <QPainter>

namespace {

constexpr float blockPixels = 160.0f;
// The bar: 15 px in from each side, from 15 px to 5 px above the block's top edge.
constexpr double barInset = 15.0;
constexpr double barTop = -15.0;
constexpr double barHeight = 10.0;

}

BlockComponent::BlockComponent(Vector2 gridPosition, int blockKey, BlockType blockType)
    : blockType(blockType)
    , blockKey(blockKey)
{
    setGridPosition(gridPosition);
    // The bar reaches above the block; with these bounds the renderer skips blocks out of view.
    setRenderBounds(QRectF(0, barTop, blockPixels, blockPixels - barTop));
}

void BlockComponent::setHP()
{
    hp = blockHitPoints(blockType);
    maxHp = hp;
}

void BlockComponent::onLoad()
{
    setHP();
    auto sprite = std::make_unique<SpriteComponent>(Images::instance().load(blockImageName(blockType)),
        Vector2 {}, Vector2 { blockPixels, blockPixels });
    setSize(sprite->size());
    blockSprite = add(std::move(sprite));
}

QRectF BlockComponent::paintBounds() const
{
    return QRectF(barInset, barTop, double(size().x) - 2 * barInset, barHeight);
}

void BlockComponent::update(double dt)
{
    (void)dt;
    if (hp == m_reportedHp && maxHp == m_reportedMaxHp)
        return;
    m_reportedHp = hp;
    m_reportedMaxHp = maxHp;
    markChanged();
}

void BlockComponent::render(QPainter& painter)
{
    const double ratio = maxHp > 0 ? double(hp) / double(maxHp) : 0.0;
    const double length = (double(size().x) - 2 * barInset) * ratio;
    if (length <= 0.0)
        return;
    painter.fillRect(QRectF(barInset, barTop, length, barHeight), blockBarColor(blockType));
}

bool BlockComponent::hitBlock(int power)
{
    // A block broken by its group keeps its hit points but is gone all the same.
    if (hp <= 0 || m_destroyed)
        return true;
    if (power <= 0)
        return false;
    hp -= power;
    if (hp > 0)
        return false;
    hp = 0;
    destory();
    return true;
}

void BlockComponent::destory()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    auto& bus = EventBus::instance();
    if (blockType == BlockType::item1) {
        SoundEffects::instance().play(SoundEffect::timeBox);
        bus.publish(Topic::changeLeftTime, 10.0);
    } else if (blockType == BlockType::item2) {
        SoundEffects::instance().play(SoundEffect::powerBox);
        bus.publish(Topic::addAttackPower, 1);
    }

    if (!blockSprite) {
        // Not loaded yet: there is no picture to fade, so the block simply goes.
        removeFromParent();
        return;
    }
    BreakEffects::show(*this);
    auto fade = OpacityEffect::to(0.0, fadeSeconds);
    fade->setOnComplete([this] { removeFromParent(); });
    blockSprite->add(std::move(fade));
}
