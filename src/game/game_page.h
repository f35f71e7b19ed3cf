#pragma once

#include "engine/position_component.h"
#include "functions/event_bus.h"
#include "functions/event_payload.h"
#include "game/game_dependencies.h"
#include "game/game_feedback.h"

#include <vector>

class BackgroundMusic;
class BlockManagerComponent;
class GamePopup;
class GuITimerComponent;
class MoleCharacter;
class SpriteComponent;

// The screen of one game: the music, a tall background that follows the mole, a fresh block
// field and mole, and the 60-second clock on the heads-up layer that ends the game with the
// game-over popup when it runs out.
class GamePage : public PositionComponent {
public:
    static constexpr double startSeconds = 60.0;

    explicit GamePage(GameDependencies dependencies = {});

    // Children of the screen, made on load.
    SpriteComponent* background = nullptr;
    MoleCharacter* moleCharacter = nullptr;
    BlockManagerComponent* blockManager = nullptr;
    double leftTime = 0.0;
    // Owned by the camera's heads-up layer; the screen takes them off again when it is removed.
    GuITimerComponent* timeDisplay = nullptr;
    SpriteComponent* timeIcon = nullptr;
    bool isGameOver = false;
    // Owned by the heads-up layer and removed by its own button; kept only to tell that it was
    // shown, never used after that.
    GamePopup* popup = nullptr;

    // "ChangeLeftTime": adds the real number of seconds in the payload, at any time.
    void changeTime(const EventPayload& payload);
    // "GameSuccess": stops the clock and the background and ends the mole's play; the mole shows
    // its own popup.
    void gameOver(const EventPayload& payload);
    // Ends the game by time-out, for the mole too, and shows the game-over popup; once the game
    // has ended it does nothing.
    void showPopup();

    // What the game adds for the player's eyes and ears around its rules.
    const GameFeedback& feedback() const { return m_feedback; }

protected:
    void onLoad() override;
    void update(double dt) override;
    void onRemove() override;

private:
    BackgroundMusic& music() const;

    GameDependencies m_dependencies;
    GameFeedback m_feedback;
    // Made on load; they end with this component, so the bus never calls it once it is gone.
    std::vector<Subscription> m_subscriptions;
};
