#include "game/game_popup.h"

#include "components/game_rect_button.h"
#include "engine/images.h"
#include "engine/sprite_component.h"
#include "functions/event_bus.h"
#include "functions/game_function.h"
#include "platform/sound_effects.h"

GamePopup::GamePopup(QString imageName)
    : PositionComponent({ 0.0f, 0.0f }, { popupWidth, popupHeight }, Anchor::topLeft)
    , imageName(std::move(imageName))
{
    setPriority(popupPriority);
}

void GamePopup::onLoad()
{
    const SpritePtr picture = Images::instance().load(imageName);
    // The picture keeps the popup's proportions, whatever the image's own are.
    const float pictureWidth = float(960.0 * (double(size().x) / double(size().y)));
    add(std::make_unique<SpriteComponent>(picture, Vector2 { 960.0f, 440.0f }, Vector2 { pictureWidth, 960.0f },
        Anchor::center));

    auto label = std::make_unique<TextComponent>(buttonText, GameFunction::instance().getTextStyle(GameColors::white, 60.0),
        Vector2 {}, Anchor::center);
    auto button = std::make_unique<GameRectButton>(
        Vector2 { 500.0f, 140.0f }, [this] { leave(); }, std::move(label));
    button->setPosition({ 960.0f, 840.0f });
    add(std::move(button));
}

void GamePopup::onRemove()
{
    Images::instance().forget(imageName);
}

void GamePopup::leave()
{
    // Two releases can arrive before the next lifecycle step carries out the removal; only the
    // first may announce the next screen, or the world would show two of them.
    if (isRemoving())
        return;
    SoundEffects::instance().play(SoundEffect::click);
    removeFromParent();
    EventBus::instance().publish(nextPage);
}
