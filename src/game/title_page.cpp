/*
 * Runs the title screen as two opacity sequences side by side, one on the picture and one on the
 * text. Both take 2.1 s, and the text's sequence alone carries the callback that leads to finish,
 * which removes the page and announces the main menu.
 */
#include "game/title_page.h"

#include "components/paint_text_component.h"
#include "engine/images.h"
#include "engine/opacity_effect.h"
#include "engine/sequence_effect.h"
#include "engine/sprite_component.h"
#include "functions/event_bus.h"
#include "functions/game_function.h"
#include "functions/topics.h"

void TitlePage::onRemove()
{
    Images::instance().forget(QStringLiteral("title.png"));
}

void TitlePage::onLoad()
{
    auto* picture = add(std::make_unique<SpriteComponent>(Images::instance().load(QStringLiteral("title.png")),
        Vector2 { 0.0f, 0.0f }, Vector2 { 1920.0f, 1080.0f }, Anchor::center));
    auto* text = add(std::make_unique<PaintTextComponent>(Vector2 { 0.0f, -100.0f },
        GameFunction::instance().getTextStyle(GameColors::indigo, 120.0)));
    text->setAnchor(Anchor::center);
    // The first fade step names only its end value, 1.0, so the starting value of 0 has to be set
    // here.
    picture->setOpacity(0.0);
    text->setOpacity(0.0);
    setFadeEffect(picture, false);
    setFadeEffect(text, true);
}

void TitlePage::setFadeEffect(PositionComponent* target, bool isLast)
{
    if (!target)
        return;
    std::vector<std::unique_ptr<Effect>> steps;
    steps.push_back(OpacityEffect::to(1.0, fadeInSeconds));
    // The hold is the fade-out's start delay.
    steps.push_back(OpacityEffect::to(0.0, fadeOutSeconds, holdSeconds));
    auto sequence = std::make_unique<SequenceEffect>(std::move(steps));
    // Exactly one target may be marked last: with two, finish would run twice and publish the main
    // menu topic twice; with none, the title would never end.
    if (isLast)
        sequence->setOnComplete([this] { finish(); });
    target->add(std::move(sequence));
}

void TitlePage::finish()
{
    // No member of the page is read after this call, and the topic is published through the shared
    // bus.
    removeFromParent();
    EventBus::instance().publish(Topic::mainMenu);
}
