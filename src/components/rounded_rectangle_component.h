#pragma once

#include "engine/position_component.h"

#include <QColor>
#include <optional>

// A grey rounded rectangle whose see-through level its owner sets: the pressed look of a button.
class RoundedRectangleComponent : public PositionComponent {
public:
    RoundedRectangleComponent(Vector2 size, Vector2 anchor);

    // Corner radius, the same on both axes.
    double radius = 60.0;
    QColor baseColor;
    // baseColor at the opacity last given to setTransparentColor; unset until then.
    std::optional<QColor> fillColor;

    // Makes fillColor baseColor at that opacity; values outside 0..1 (or not a number) are
    // brought to the nearest end (NaN counts as 0, invisible).
    void setTransparentColor(double opacity);

    QRectF paintBounds() const override { return QRectF(0, 0, size().x, size().y); }

protected:
    // The fields are open to the owner, so a change to them is noticed here, once a frame.
    void update(double dt) override;
    void render(QPainter& painter) override;

private:
    QColor shownColor() const { return fillColor.value_or(baseColor); }

    QColor m_reportedColor;
    double m_reportedRadius = -1.0;
};
