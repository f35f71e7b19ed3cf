#pragma once

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>

// Landscape pieces shared by the title, menu and game backgrounds. Every
// piece takes its position and size explicitly; nothing is random.
namespace Scenery {

// A closed shape from a wavy line at height y down to bottom.
QPainterPath wavyGround(qreal y, qreal bottom, qreal width, qreal amplitude, qreal wavelength,
    qreal phase);
void paintVerticalGradient(QPainter& painter, const QRectF& rect, const QColor& top,
    const QColor& bottom);

void paintSun(QPainter& painter, QPointF centre, qreal radius);
void paintStone(QPainter& painter, QPointF centre, qreal size, const QColor& colour, qreal turn = 0);
void paintRoot(QPainter& painter, QPointF top, qreal length, qreal thickness, qreal sway);
void paintGrassTuft(QPainter& painter, QPointF base, qreal size);
void paintFlower(QPainter& painter, QPointF base, qreal size, const QColor& petals);
void paintMushroom(QPainter& painter, QPointF base, qreal size);
void paintFossilFish(QPainter& painter, QPointF centre, qreal size, qreal turn);
void paintAmmonite(QPainter& painter, QPointF centre, qreal radius);
void paintBone(QPainter& painter, QPointF centre, qreal length, qreal turn);
void paintCrystalCluster(QPainter& painter, QPointF base, qreal size, const QColor& hue);
void paintLantern(QPainter& painter, QPointF hook, qreal drop, qreal size);
void paintWorm(QPainter& painter, QPointF centre, qreal size);
// A dug tunnel along a path: dark inside, rim and outline around.
void paintTunnel(QPainter& painter, const QPainterPath& route, qreal width, const QColor& earth);

} // namespace Scenery
