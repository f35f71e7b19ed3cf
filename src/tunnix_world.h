#pragma once

#include "engine/world.h"
#include "functions/event_bus.h"
#include "game/game_dependencies.h"

#include <vector>

// The screen flow: starts with the title, shows a new main menu on "MainMenu" and a new game
// on "GamePage", each time removing the screen of the other kind.
class TunnixWorld : public World {
public:
    // Every game the world starts is given these.
    explicit TunnixWorld(GameDependencies dependencies = {});

    void goMainMenu(const EventPayload& payload);
    void goGamePage(const EventPayload& payload);

protected:
    void onLoad() override;

private:
    GameDependencies m_dependencies;
    // Made on load; they end with this component, so the bus never calls it once it is gone.
    std::vector<Subscription> m_subscriptions;
};
