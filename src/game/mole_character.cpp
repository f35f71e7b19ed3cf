#include "game/mole_character.h"

#include "engine/images.h"
#include "engine/sprite_component.h"
#include "functions/event_bus.h"
#include "functions/topics.h"
#include "game/block_manager_component.h"
#include "game/game_popup.h"
#include "game/gui_time_component.h"
#include "platform/console.h"

#include <algorithm>
#include <limits>

namespace {

void makeOpaque(SpriteComponent* pose)
{
    // Before loading there are no poses to show; the action still happens.
    if (pose)
        pose->setOpacity(1.0);
}

}

std::unique_ptr<SpriteComponent> MoleCharacter::loadMoleSprite(const QString& imageName) const
{
    auto sprite = std::make_unique<SpriteComponent>(Images::instance().load(imageName), Vector2 {}, spriteSize);
    sprite->setOpacity(0.0);
    return sprite;
}

void MoleCharacter::allSpriteOpacityZero()
{
    for (SpriteComponent* pose : { frontSprite, leftSprite, rightSprite, m_jumpSprite, digSprite }) {
        if (pose)
            pose->setOpacity(0.0);
    }
}

void MoleCharacter::onLoad()
{
    auto front = loadMoleSprite(QStringLiteral("mole_character_front.png"));
    auto left = loadMoleSprite(QStringLiteral("mole_character_left.png"));
    auto right = loadMoleSprite(QStringLiteral("mole_character_right.png"));
    auto jumpPose = loadMoleSprite(QStringLiteral("mole_character_jump.png"));
    auto dig = loadMoleSprite(QStringLiteral("mole_character_dig.png"));
    frontSprite = add(std::move(front));
    leftSprite = add(std::move(left));
    rightSprite = add(std::move(right));
    m_jumpSprite = add(std::move(jumpPose));
    digSprite = add(std::move(dig));
    frontSprite->setOpacity(1.0);

    followCamera = true;
    auto& bus = EventBus::instance();
    bus.publish(Topic::moveCamera, static_cast<PositionComponent*>(this));
    m_subscriptions.push_back(bus.subscribe(Topic::characterMove, this, &MoleCharacter::characterDirection));
    m_subscriptions.push_back(bus.subscribe(Topic::addAttackPower, this, &MoleCharacter::addAttackPower));

    auto depth = std::make_unique<GuITimerComponent>();
    depth->setPriority(5);
    depth->setPosition({ 700.0f, 50.0f });
    depthDisplay = putOnHeadsUpLayer(std::move(depth));
    auto power = std::make_unique<GuITimerComponent>();
    power->setPriority(5);
    power->setPosition({ 1600.0f, 50.0f });
    powerDisplay = putOnHeadsUpLayer(std::move(power));
}

void MoleCharacter::onRemove()
{
    takeOffHeadsUpLayer(depthDisplay);
    takeOffHeadsUpLayer(powerDisplay);
}

void MoleCharacter::characterDirection(const EventPayload& payload)
{
    const Direction* direction = std::get_if<Direction>(&payload);
    if (!direction) {
        Console::writeLine(QStringLiteral("mole: \"CharacterMove\" without a direction; ignored"));
        return;
    }
    // After the end a key must not dig out an item or fall to depth 100: one game has one result.
    if (m_gameEnded)
        return;
    allSpriteOpacityZero();
    switch (*direction) {
    case Direction::up:
        makeOpaque(frontSprite);
        jump();
        return;
    case Direction::left:
        makeOpaque(leftSprite);
        moveLeft();
        return;
    case Direction::right:
        makeOpaque(rightSprite);
        moveRight();
        return;
    case Direction::down:
        makeOpaque(digSprite);
        digDown();
        return;
    }
    // A value cast from a stray integer: no pose is right for it, so show the front one.
    makeOpaque(frontSprite);
    Console::writeLine(QStringLiteral("mole: unknown direction %1; ignored").arg(int(*direction)));
}

bool MoleCharacter::hitSideways(float step)
{
    if (!blockManager)
        return false;
    return blockManager->hitBlock(gridPosition() + Vector2 { step, 0.0f }, attackPower);
}

void MoleCharacter::moveLeft()
{
    if (hitSideways(-1.0f))
        JumpComponent::moveLeft();
}

void MoleCharacter::moveRight()
{
    if (hitSideways(1.0f))
        JumpComponent::moveRight();
}

void MoleCharacter::digDown()
{
    if (blockManager)
        blockManager->hitBlock(gridPosition() + Vector2 { 0.0f, 1.0f }, attackPower);
}

void MoleCharacter::addAttackPower(const EventPayload& payload)
{
    const int* amount = std::get_if<int>(&payload);
    if (!amount) {
        Console::writeLine(QStringLiteral("mole: \"AddAttackPower\" without an integer; ignored"));
        return;
    }
    // Saturating, so that no run of bonuses can overflow the power.
    const long long sum = static_cast<long long>(attackPower) + *amount;
    attackPower = int(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

double MoleCharacter::depth() const
{
    return double(position().y) / gridSize + 1.0;
}

void MoleCharacter::update(double dt)
{
    JumpComponent::update(dt);
    if (isSuccess)
        return;
    if (blockManager) {
        const double row = blockManager->getGridYPosition(double(position().x) / gridSize, double(position().y) / gridSize);
        groundY = (row - 1.0) * gridSize;
    }
    const double currentDepth = depth();
    if (depthDisplay)
        depthDisplay->renderNumber(currentDepth);
    if (powerDisplay)
        powerDisplay->renderNumber(double(attackPower));
    if (currentDepth >= successDepth && !m_gameEnded) {
        // Decided before anyone hears of it: the game screen answers "GameSuccess" by ending the
        // game for the mole too, which must not read as a loss.
        isSuccess = true;
        EventBus::instance().publish(Topic::gameSuccess);
        showPopup();
    }
}

void MoleCharacter::showPopup()
{
    // One result per game. A second popup would outlive the game: the button of the one on top
    // leads to the menu and leaves the other behind on the heads-up layer.
    if (successPopup || (m_gameEnded && !isSuccess))
        return;
    isSuccess = true;
    m_gameEnded = true;
    auto popup = std::make_unique<GamePopup>(QStringLiteral("game_success.png"));
    popup->setPosition({ 0.0f, 0.0f });
    successPopup = putOnHeadsUpLayer(std::move(popup));
}
