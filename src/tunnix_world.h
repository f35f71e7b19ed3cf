#pragma once

#include "engine/World.h"
#include "functions/event_payload.h"

// The screen flow: starts with the title, shows a new main menu on "MainMenu" and a new game
// on "GamePage", each time removing the screen of the other kind.
class TunnixWorld : public World {
public:
    void goMainMenu(const EventPayload& payload);
    void goGamePage(const EventPayload& payload);

protected:
    void onLoad() override;
    void onRemove() override;
};
