/*
 * Paints a filled, outlined pill from a path inset by 2, half the 4-wide pen, so the stroke's
 * outer rim just reaches the given size.
 */
#include "game/plaque.h"

#include <QPainter>
#include <QPainterPath>

void paintPlaque(QPainter& painter, QSizeF size, const QColor& fill, const QColor& edge)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath plaque;
    const qreal radius = size.height() / 2.0;
    plaque.addRoundedRect(QRectF(2, 2, size.width() - 4, size.height() - 4), radius, radius);
    painter.fillPath(plaque, fill);
    painter.strokePath(plaque, QPen(edge, 4.0));
    painter.restore();
}
