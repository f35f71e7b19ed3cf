/*
 * Swaps the screens held as children of the world when bus events ask for it. Each handler first
 * asks the other kind of screen to leave, then adds a newly built one, so no state carries over in
 * the screen itself.
 */
#include "tunnix_world.h"

#include "functions/event_bus.h"
#include "functions/topics.h"
#include "game/game_page.h"
#include "game/main_menu_page.h"
#include "game/title_page.h"

#include <typeinfo>

namespace {

// Only children of exactly that class: a subclass of a screen is a different screen.
template<typename Screen>
void removeScreensOfType(Component& world)
{
    for (const auto& child : world.children()) {
        if (typeid(*child) == typeid(Screen))
            child->removeFromParent();
    }
}

}

TunnixWorld::TunnixWorld(GameDependencies dependencies)
    : m_dependencies(std::move(dependencies))
{
}

void TunnixWorld::onLoad()
{
    auto& bus = EventBus::instance();
    m_subscriptions.push_back(bus.subscribe(Topic::mainMenu, this, &TunnixWorld::goMainMenu));
    m_subscriptions.push_back(bus.subscribe(Topic::gamePage, this, &TunnixWorld::goGamePage));
    add(std::make_unique<TitlePage>());
}

void TunnixWorld::goGamePage(const EventPayload& payload)
{
    (void)payload;
    removeScreensOfType<MainMenuPage>(*this);
    // Passed without a move, because the next game needs them too.
    add(std::make_unique<GamePage>(m_dependencies));
}

void TunnixWorld::goMainMenu(const EventPayload& payload)
{
    (void)payload;
    removeScreensOfType<GamePage>(*this);
    add(std::make_unique<MainMenuPage>());
    // With no component in the payload the camera returns to the origin; otherwise the menu would
    // open at the height the last game left.
    EventBus::instance().publish(Topic::moveCamera);
}
