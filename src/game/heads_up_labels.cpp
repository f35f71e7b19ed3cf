/*
 * Builds two fixed icon-and-word pairs once on load, both through addLabel, which takes only the
 * left edge so that the pairs share one layout.
 */
#include "game/heads_up_labels.h"

#include "engine/images.h"
#include "engine/sprite_component.h"
#include "engine/text_component.h"
#include "functions/game_function.h"

namespace {

constexpr float wordGap = 6.0f;
constexpr double wordSize = 34.0;

}

HeadsUpLabels::HeadsUpLabels()
    : PositionComponent({}, { 1920.0f, top + iconSide })
{
    setPriority(hudPriority);
}

void HeadsUpLabels::onLoad()
{
    addLabel(depthX, QStringLiteral("icon_depth.png"), QStringLiteral("깊이"));
    addLabel(powerX, QStringLiteral("icon_power.png"), QStringLiteral("힘"));
}

void HeadsUpLabels::addLabel(float x, const QString& iconName, const QString& word)
{
    add(std::make_unique<SpriteComponent>(Images::instance().load(iconName), Vector2 { x, top },
        Vector2 { iconSide, iconSide }));
    // Anchored at its left edge and vertical middle: for x 700 the word starts at 748, centred on
    // y 25.
    add(std::make_unique<TextComponent>(word, GameFunction::instance().getTextStyle(GameColors::white, wordSize),
        Vector2 { x + iconSide + wordGap, top + iconSide / 2.0f }, Vector2 { 0.0f, 0.5f }));
}
