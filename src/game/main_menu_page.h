#pragma once

#include "engine/position_component.h"

class SpriteComponent;

// The screen between games: background, title and a start button that publishes "GamePage".
class MainMenuPage : public PositionComponent {
public:
    // The start button's action: removes the menu and announces the game screen; a second
    // release before the removal has happened announces nothing more.
    void startGame();

protected:
    void onLoad() override;
    // The image cache lets go of the background while a game is played; the next menu decodes
    // it again, at the size it is drawn at.
    void onRemove() override;

private:
    // Puts the record plaque and the sound switch on the background picture.
    void decorate(SpriteComponent& background);
};
