/*
 * Draws an icon with a text to its right as one component that moves and fades as a unit. Loading
 * builds and measures both children, and each update then advances the age that alone decides
 * height and opacity, until the lifetime is reached and the component leaves its parent.
 */
#include "game/bonus_rise.h"

#include "engine/images.h"
#include "engine/sprite_component.h"
#include "engine/text_component.h"
#include "functions/game_function.h"

#include <algorithm>

namespace {

constexpr float iconSide = 60.0f;
constexpr float iconGap = 8.0f;
constexpr double textSize = 68.0;
// The bonus stays fully visible for this long, then fades out by the end of its life.
constexpr double solidSeconds = 0.45;

}

BonusRise::BonusRise(Vector2 start, QString text, QString iconName, QColor color)
    : PositionComponent(start, {}, Anchor::center)
    , m_start(start)
    , m_text(std::move(text))
    , m_iconName(std::move(iconName))
    , m_color(color)
{
}

void BonusRise::onLoad()
{
    auto label = std::make_unique<TextComponent>(m_text, GameFunction::instance().getTextStyle(m_color, textSize));
    // From here on textSize is the label's measured size, hiding the font size constant used just
    // above.
    const Vector2 textSize = label->size();
    setSize({ iconSide + iconGap + textSize.x, std::max(iconSide, textSize.y) });
    label->setPosition({ iconSide + iconGap, (size().y - textSize.y) / 2.0f });
    m_icon = add(std::make_unique<SpriteComponent>(Images::instance().load(m_iconName),
        Vector2 { 0.0f, (size().y - iconSide) / 2.0f }, Vector2 { iconSide, iconSide }));
    m_label = add(std::move(label));
}

void BonusRise::update(double dt)
{
    m_age += dt;
    if (m_age >= lifetime) {
        removeFromParent();
        return;
    }
    place();
}

void BonusRise::place()
{
    // Halfway through, at 0.45 s, eased is 1 - 0.5 * 0.5 = 0.75, so the bonus has already risen
    // 112.5 of its 150.
    const double progress = std::clamp(m_age / lifetime, 0.0, 1.0);
    // Quick at first, then easing to a stop, as if thrown up.
    const double eased = 1.0 - (1.0 - progress) * (1.0 - progress);
    setPosition({ m_start.x, m_start.y - float(riseDistance * eased) });
    // Above 1 until 0.45 s, hence the clamp; at 0.675 s it is 0.225 / 0.45 = 0.5.
    const double opacity = std::clamp((lifetime - m_age) / (lifetime - solidSeconds), 0.0, 1.0);
    if (m_icon)
        m_icon->setOpacity(opacity);
    if (m_label)
        m_label->setOpacity(opacity);
}
