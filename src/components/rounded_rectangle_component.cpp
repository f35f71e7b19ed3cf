/*
 * Paints a rounded rectangle whose colour and radius may change at any time. The setter only
 * stores a colour; the next update compares what would be shown with what was last reported and
 * asks for a repaint on a difference.
 */
#include "components/rounded_rectangle_component.h"

#include "functions/game_function.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

RoundedRectangleComponent::RoundedRectangleComponent(Vector2 size, Vector2 anchor)
    : PositionComponent({}, size, anchor)
    , baseColor(GameColors::grey)
{
}

void RoundedRectangleComponent::setTransparentColor(double opacity)
{
    QColor color = baseColor;
    color.setAlphaF(std::isnan(opacity) ? 0.0f : float(std::clamp(opacity, 0.0, 1.0)));
    fillColor = color;
}

void RoundedRectangleComponent::update(double dt)
{
    (void)dt;
    // The reported radius starts at -1, so the first update with the default radius always
    // reports.
    if (shownColor() == m_reportedColor && radius == m_reportedRadius)
        return;
    m_reportedColor = shownColor();
    m_reportedRadius = radius;
    markChanged();
}

void RoundedRectangleComponent::render(QPainter& painter)
{
    const QColor color = shownColor();
    if (color.alpha() == 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // Opacities multiply: 0.5 inherited and 0.5 here paint at 0.25, before the colour's own alpha.
    painter.setOpacity(painter.opacity() * opacity());
    painter.drawRoundedRect(QRectF(0, 0, size().x, size().y), radius, radius);
    painter.restore();
}
