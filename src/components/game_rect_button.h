#pragma once

#include "engine/nine_slice_box_component.h"
#include "engine/position_component.h"
#include "engine/tap_callbacks.h"
#include "engine/text_component.h"

#include <QString>
#include <functional>
#include <memory>

class RoundedRectangleComponent;

// The game's button: the stretched button picture with a label on it, covered by a grey rounded
// rectangle while pressed; runs its action when a press is released over it. Once loaded it
// takes buttonSize and a centre anchor, so it covers buttonSize centred on its position.
class GameRectButton : public PositionComponent, public TapCallbacks {
public:
    // How much of the grey cover shows while the button is held down.
    static constexpr double pressedOpacity = 0.7;

    GameRectButton(Vector2 buttonSize, std::function<void()> action, std::unique_ptr<TextComponent> label);
    ~GameRectButton() override;

    QString imageName = QStringLiteral("menu_button.png");
    Vector2 buttonSize;
    // The label; owned by the button (held aside until loading adds it as a child).
    TextComponent* label = nullptr;
    std::function<void()> action;
    // The stretched button picture; a child of the button once loaded.
    NineSliceBoxComponent* buttonBox = nullptr;
    // The pressed look; a child of the button once loaded.
    RoundedRectangleComponent* highlight = nullptr;

    void onTapDown() override;
    void onTapUp() override;
    void onTapCancel() override;

protected:
    void onLoad() override;

private:
    void setHighlight(double opacity);

    std::unique_ptr<TextComponent> m_pendingLabel;
};
