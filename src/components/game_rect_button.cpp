/*
 * Builds a button from child components and turns a completed press into an action call. Loading
 * adds the hit area, picture, label and a cover that starts invisible; the tap handlers then only
 * change the cover's opacity. The raw pointers kept here refer to children owned by the tree.
 */
#include "components/game_rect_button.h"

#include "components/rounded_rectangle_component.h"
#include "engine/images.h"
#include "engine/rectangle_hitbox.h"

// The raw pointer is read before the move empties the parameter, which relies on label being
// declared before m_pendingLabel.
GameRectButton::GameRectButton(Vector2 buttonSize, std::function<void()> action, std::unique_ptr<TextComponent> label)
    : buttonSize(buttonSize)
    , label(label.get())
    , action(std::move(action))
    , m_pendingLabel(std::move(label))
{
}

GameRectButton::~GameRectButton() = default;

void GameRectButton::onLoad()
{
    const SpritePtr picture = Images::instance().load(imageName);
    const Vector2 middle = buttonSize / 2.0f;
    // Without a size of its own the hit area follows the button's rectangle.
    add(std::make_unique<RectangleHitbox>());
    buttonBox = add(std::make_unique<NineSliceBoxComponent>(picture, buttonSize, middle, Anchor::center));
    if (m_pendingLabel) {
        m_pendingLabel->setPosition(middle);
        m_pendingLabel->setAnchor(Anchor::center);
        add(std::move(m_pendingLabel));
    }
    auto cover = std::make_unique<RoundedRectangleComponent>(buttonSize, Anchor::center);
    cover->setPosition(middle);
    // With no fill colour set, the cover would fall back to its solid base colour.
    cover->setTransparentColor(0.0);
    highlight = add(std::move(cover));
    setSize(buttonSize);
    setAnchor(Anchor::center);
}

void GameRectButton::setHighlight(double opacity)
{
    // Before loading there is no cover to change yet.
    if (highlight)
        highlight->setTransparentColor(opacity);
}

void GameRectButton::onTapDown()
{
    setHighlight(pressedOpacity);
}

void GameRectButton::onTapUp()
{
    setHighlight(0.0);
    if (action)
        action();
}

void GameRectButton::onTapCancel()
{
    setHighlight(0.0);
}
