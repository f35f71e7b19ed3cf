#pragma once

#include "engine/images.h"
#include "engine/position_component.h"

#include <QString>
#include <map>

// Shows a number with one decimal as a row of digit pictures, for the heads-up layer. Its
// position is the top-left corner of the first character.
class GuITimerComponent : public PositionComponent {
public:
    static constexpr float digitSize = 70.0f;
    static constexpr float dotSize = 30.0f;
    // The point sits on the digits' baseline: 70 - 30 + 10 pixels down from their top.
    static constexpr float dotTop = 50.0f;
    // The minus sign is narrower than a digit and wider than the point, as in print, and sits on
    // the digits' middle line: its 40 x 40 picture is centred 35 pixels down, like theirs.
    static constexpr float minusSize = 40.0f;
    static constexpr float minusTop = 15.0f;

    GuITimerComponent() = default;

    // The character pictures: the digits "0" to "9", "." and "-".
    std::map<QString, SpritePtr> numberSprites;
    // The child holding the sprites of the number shown now; owned by this display (its child).
    PositionComponent* numberRow = nullptr;
    // The value last passed to renderNumber that changed the shown text.
    double lastNumber = 0.0;

    // Fills numberSprites with the twelve character pictures.
    void loadImage();
    // Shows the value to the nearest tenth, with its sign; rebuilds the row only when the shown
    // text changes.
    void renderNumber(double value);

    // The text renderNumber shows for a value: fixed point, one decimal, "-" for negatives.
    static QString formatNumber(double value);

protected:
    void onLoad() override;
};
