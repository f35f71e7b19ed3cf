#pragma once

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>

// Small drawings shared by several picture families (boxes, HUD, boards).
namespace Props {

QPainterPath starPath(QPointF centre, qreal outer, qreal inner, int points, qreal turn = 0.0);

// An alarm clock with bells and hands at ten past ten, centred on c.
void paintAlarmClock(QPainter& painter, QPointF centre, qreal radius, const QColor& body);
// A plain clock face (no case), used where a clock is printed on something.
void paintClockFace(QPainter& painter, QPointF centre, qreal radius, qreal width);
void paintStar(QPainter& painter, QPointF centre, qreal radius, const QColor& fill, qreal width);
// A four-pointed twinkle without outline, for glints and celebration.
void paintTwinkle(QPainter& painter, QPointF centre, qreal radius, const QColor& fill);
void paintBolt(QPainter& painter, QPointF centre, qreal height, qreal width);
void paintCloud(QPainter& painter, QPointF centre, qreal width, qreal lineWidth);

} // namespace Props
