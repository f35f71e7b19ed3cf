#pragma once

#include "engine/PositionComponent.h"

// Placeholder screen: the world's flow needs the type; the screen itself comes later.
class MainMenuPage : public PositionComponent {
};
