#include "game/main_menu_page.h"

#include "components/game_rect_button.h"
#include "engine/Images.h"
#include "engine/SpriteComponent.h"
#include "functions/event_bus.h"
#include "functions/topics.h"
#include "functions/game_function.h"

void MainMenuPage::onLoad()
{
    const GameFunction& text = GameFunction::instance();
    add(std::make_unique<SpriteComponent>(Images::instance().load(QStringLiteral("main_page_background.png")),
        Vector2 { 0.0f, 0.0f }, Vector2 { 1920.0f, 1080.0f }, Anchor::center));

    auto label = std::make_unique<TextComponent>(QStringLiteral("시작하기"), text.getTextStyle(GameColors::white, 60.0),
        Vector2 {}, Anchor::center);
    auto button = std::make_unique<GameRectButton>(Vector2 { 540.0f, 150.0f }, [this] { startGame(); }, std::move(label));
    button->setPosition({ 0.0f, 300.0f });
    button->setAnchor(Anchor::center);
    add(std::move(button));

    add(std::make_unique<TextComponent>(QStringLiteral("터닉스 게임"), text.getTextStyle(GameColors::orangeAccent, 160.0),
        Vector2 { 0.0f, -300.0f }, Anchor::center));
}

void MainMenuPage::startGame()
{
    // Two releases can arrive before the next lifecycle step carries out the removal; a second
    // "GamePage" would start a second game on top of the first.
    if (isRemoving())
        return;
    removeFromParent();
    EventBus::instance().publish(Topic::gamePage);
}
