/*
 * Runs one game from load to removal. Loading builds the scene and the clock, and each update
 * takes the frame's time off leftTime until the game ends. It ends either here, when the time is
 * used up, or through the success topic the mole publishes; both set isGameOver, which stops later
 * updates, and both tell the mole and m_feedback. Heads-up items are not children of this screen,
 * so onRemove has to take them off itself.
 */
#include "game/game_page.h"

#include "engine/images.h"
#include "engine/opacity_effect.h"
#include "engine/sprite_component.h"
#include "functions/event_bus.h"
#include "functions/topics.h"
#include "game/block_manager_component.h"
#include "game/game_component.h"
#include "game/game_popup.h"
#include "game/gui_time_component.h"
#include "game/mole_character.h"
#include "platform/background_music.h"
#include "platform/console.h"

#include <cmath>

namespace {

constexpr int headsUpPriority = 5;

}

GamePage::GamePage(GameDependencies dependencies)
    : m_dependencies(std::move(dependencies))
{
}

BackgroundMusic& GamePage::music() const
{
    // Without injected music the shared player is used, so the reference is valid either way.
    return m_dependencies.music ? *m_dependencies.music : BackgroundMusic::instance();
}

void GamePage::onLoad()
{
    music().play(QStringLiteral("intro.mp3"), 0.5);

    auto picture = std::make_unique<SpriteComponent>(Images::instance().load(QStringLiteral("game_background.png")),
        Vector2 {}, Vector2 { 1920.0f, 4257.0f }, Anchor::center);
    picture->setOpacity(0.0);
    background = add(std::move(picture));
    background->add(OpacityEffect::to(1.0, 0.4));
    background->setPriority(1);

    auto mole = std::make_unique<MoleCharacter>();
    mole->setGridPosition({ 0.0f, -2.0f });
    moleCharacter = add(std::move(mole));
    moleCharacter->setPriority(4);

    auto field = std::make_unique<BlockManagerComponent>(m_dependencies.blockDraws);
    field->setPriority(3);
    blockManager = add(std::move(field));
    // Until this link is set the mole cannot dig or step sideways, and its groundY is not
    // recomputed.
    moleCharacter->blockManager = blockManager;

    // Set before the subscription below, so a time change is added to the 60 seconds and not
    // overwritten.
    leftTime = startSeconds;
    auto& bus = EventBus::instance();
    m_subscriptions.push_back(bus.subscribe(Topic::changeLeftTime, this, &GamePage::changeTime));

    auto display = std::make_unique<GuITimerComponent>();
    display->setPriority(headsUpPriority);
    display->setPosition({ 400.0f, 50.0f });
    timeDisplay = putOnHeadsUpLayer(std::move(display));

    auto icon = std::make_unique<SpriteComponent>(Images::instance().load(QStringLiteral("time.png")),
        Vector2 { 0.0f, -25.0f }, Vector2 { 400.0f, 200.0f });
    icon->setPriority(headsUpPriority);
    timeIcon = putOnHeadsUpLayer(std::move(icon));

    m_subscriptions.push_back(bus.subscribe(Topic::gameSuccess, this, &GamePage::gameOver));
    m_feedback.gameStarted(timeDisplay);
}

void GamePage::update(double dt)
{
    if (isGameOver)
        return;
    leftTime -= dt;
    // Called before the end is decided, so the last frame counts too: with 0.01 left and a dt of
    // 0.016 it receives -0.006, and then showPopup ends the game.
    m_feedback.frame(dt, leftTime, moleCharacter ? moleCharacter->depth() : 0.0);
    if (leftTime > 0) {
        if (timeDisplay)
            timeDisplay->renderNumber(leftTime);
    } else {
        showPopup();
    }
    if (background && moleCharacter)
        background->setPosition({ 0.0f, moleCharacter->position().y });
}

void GamePage::changeTime(const EventPayload& payload)
{
    // Only a double matches; an int payload gives null and is refused.
    const double* seconds = std::get_if<double>(&payload);
    // A NaN would end the game at once through "time left is not above zero", so it is refused
    // like a payload of the wrong type.
    if (!seconds || std::isnan(*seconds)) {
        Console::writeLine(QStringLiteral("game screen: \"ChangeLeftTime\" without a number of seconds; ignored"));
        return;
    }
    // Negative amounts shorten the game. The next update judges the sum: 3 seconds left and -5
    // make -2, which ends it then.
    leftTime += *seconds;
}

void GamePage::gameOver(const EventPayload& payload)
{
    (void)payload;
    // The mole publishes success from its own update, so this flag also keeps a clock that runs
    // out afterwards from adding a time-out popup.
    isGameOver = true;
    if (moleCharacter)
        moleCharacter->endGame();
    m_feedback.gameEnded(GameFeedback::Ending::reachedBottom);
}

void GamePage::showPopup()
{
    // A game that has ended, by success or an earlier time-out, already shows its one popup.
    if (isGameOver)
        return;
    isGameOver = true;
    // The time-out is final: the mole must not dig on to depth 100 and show a second popup.
    if (moleCharacter)
        moleCharacter->endGame();
    popup = putOnHeadsUpLayer(std::make_unique<GamePopup>(QStringLiteral("game_over.png")));
    m_feedback.gameEnded(GameFeedback::Ending::timeOut);
}

void GamePage::onRemove()
{
    // The game-over popup is left alone here, since its own button removes it.
    takeOffHeadsUpLayer(timeDisplay);
    takeOffHeadsUpLayer(timeIcon);
    m_feedback.takeDown();
    music().stop();
}
