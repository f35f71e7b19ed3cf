#include "game/main_menu_page.h"

#include "components/game_rect_button.h"
#include "engine/images.h"
#include "engine/sprite_component.h"
#include "functions/event_bus.h"
#include "functions/game_function.h"
#include "functions/topics.h"
#include "game/record_board.h"
#include "game/sound_toggle.h"
#include "platform/records.h"
#include "platform/sound_effects.h"

void MainMenuPage::onRemove()
{
    Images::instance().forget(QStringLiteral("main_page_background.png"));
}

void MainMenuPage::onLoad()
{
    // A game starts from here: its background is decoded now, on a worker, and packed. Decoding
    // it while the title was still held would have added the two pictures together.
    Images::instance().decodeSoon({ QStringLiteral("game_background.png") });
    const GameFunction& text = GameFunction::instance();
    auto* background = add(std::make_unique<SpriteComponent>(
        Images::instance().load(QStringLiteral("main_page_background.png")), Vector2 { 0.0f, 0.0f },
        Vector2 { 1920.0f, 1080.0f }, Anchor::center));
    decorate(*background);

    auto label = std::make_unique<TextComponent>(QStringLiteral("시작하기"), text.getTextStyle(GameColors::white, 60.0),
        Vector2 {}, Anchor::center);
    auto button = std::make_unique<GameRectButton>(
        Vector2 { 540.0f, 150.0f }, [this] { startGame(); }, std::move(label));
    button->setPosition({ 0.0f, 300.0f });
    button->setAnchor(Anchor::center);
    add(std::move(button));

    add(std::make_unique<TextComponent>(QStringLiteral("터닉스 게임"), text.getTextStyle(GameColors::orangeAccent, 160.0),
        Vector2 { 0.0f, -300.0f }, Anchor::center));
}

void MainMenuPage::decorate(SpriteComponent& background)
{
    // The records and the sound switch sit on the backdrop, in its coordinates: its top-left
    // corner is the world point (-960, -540). The plaque lies under the title (which ends near
    // y -200 of the world), the speaker in the view's top-right corner.
    const Records& records = Records::instance();
    auto board = std::make_unique<RecordBoard>(records.fastestSeconds(), records.greatestDepth());
    board->setPosition({ 960.0f, 410.0f });
    background.add(std::move(board));
    background.add(std::make_unique<SoundToggle>(Vector2 { 1840.0f, 105.0f }));
    // The effects load their files now, so the first sound of the game is not late.
    SoundEffects::instance().preload();
}

void MainMenuPage::startGame()
{
    // Two releases can arrive before the next lifecycle step carries out the removal; a second
    // "GamePage" would start a second game on top of the first.
    if (isRemoving())
        return;
    SoundEffects::instance().play(SoundEffect::click);
    removeFromParent();
    EventBus::instance().publish(Topic::gamePage);
}
