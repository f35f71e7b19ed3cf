#pragma once

#include "functions/event_bus.h"
#include "game/jump_component.h"

#include <QString>
#include <vector>

class BlockManagerComponent;
class GamePopup;
class GuITimerComponent;
class SpriteComponent;

// The player's mole: turns "CharacterMove" directions into a jump, a step or a dig, hits the
// block field with its attack power, stands on the first block beneath it, shows its depth and
// power on the heads-up layer and declares success at depth 100.
class MoleCharacter : public JumpComponent {
public:
    static constexpr double successDepth = 100.0;

    MoleCharacter() = default;

    // The pose sprites are children of the mole; exactly one of them is opaque at a time. The
    // jump pose is loaded and kept hidden: "up" shows the front pose.
    SpriteComponent* frontSprite = nullptr;
    SpriteComponent* leftSprite = nullptr;
    SpriteComponent* rightSprite = nullptr;
    SpriteComponent* digSprite = nullptr;
    Vector2 spriteSize { 160.0f, 160.0f };
    int attackPower = 3;
    // Owned by the game screen, which owns the mole too: the field goes when the mole goes.
    BlockManagerComponent* blockManager = nullptr;
    // Owned by the camera's heads-up layer; the mole takes them off again when it is removed.
    GuITimerComponent* depthDisplay = nullptr;
    GuITimerComponent* powerDisplay = nullptr;
    // Owned by the heads-up layer and removed by its own button; kept only to tell that it was
    // shown, never used after that.
    GamePopup* successPopup = nullptr;
    bool isSuccess = false;

    // A hidden pose sprite of that picture, 160 x 160 at the mole's origin.
    std::unique_ptr<SpriteComponent> loadMoleSprite(const QString& imageName) const;
    void allSpriteOpacityZero();

    // "CharacterMove": shows the pose of the direction, then acts on it.
    void characterDirection(const EventPayload& payload);
    // Hit the neighbouring cell; step into it only once it is free.
    void moveLeft() override;
    void moveRight() override;
    // Hits the cell beneath; the fall follows from the next ground computation.
    void digDown();
    // "AddAttackPower": adds the integer payload.
    void addAttackPower(const EventPayload& payload);
    // Depth: 0 when standing on the top row, 100 in the bottom row.
    double depth() const;
    // Declares success with the success popup, unless the game has already ended otherwise or
    // the popup is already shown.
    void showPopup();
    // The game screen ends the game by time-out through this; success ends it here too.
    void endGame() { m_gameEnded = true; }
    // The game is over, by time-out or by success. The arrow keys still come here but move, dig
    // and jump nothing, and no depth declares success any more; a fall already under way ends.
    bool isGameEnded() const { return m_gameEnded; }
    // The jump pose: loaded and kept hidden, since "up" shows the front pose.
    SpriteComponent* jumpPose() const { return m_jumpSprite; }

protected:
    void onLoad() override;
    void update(double dt) override;
    void onRemove() override;

private:
    bool hitSideways(float step);

    SpriteComponent* m_jumpSprite = nullptr;
    bool m_gameEnded = false;
    // Made on load; they end with this component, so the bus never calls it once it is gone.
    std::vector<Subscription> m_subscriptions;
};
