/*
 * Paints fossils, crystals and underground fittings in layers from back to front: glows first,
 * small details such as eyes and flames last. Fish, bone and crystals are drawn around the origin
 * after moving and turning the painter, while ammonite, lantern and worm add their anchor point to
 * the coordinates. Line work gets its outline from a wider dark stroke beneath; closed shapes
 * mostly go through paintShape.
 */
#include "props.h"
#include "scenery.h"
#include "style.h"

#include <QRadialGradient>
#include <QtMath>

// The pieces found deeper down: fossils, crystals, lanterns, tunnels.
using namespace Style;

namespace Scenery {

namespace {
    const QColor boneColour(0xF3, 0xE6, 0xC8);
}

void paintFossilFish(QPainter& painter, QPointF centre, qreal size, qreal turn)
{
    painter.save();
    painter.translate(centre);
    painter.rotate(turn);
    const QPen thick = outlinePen(size * 0.12 + 7);
    const QPen bone(boneColour, size * 0.12, Qt::SolidLine, Qt::RoundCap);
    QPainterPath spine;
    spine.moveTo(-size * 0.7, 0);
    spine.lineTo(size * 0.55, 0);
    // The ribs are longest at the second and third: size 100 gives half-heights of 28.5, 33.5,
    // 33.5, 28.5 and 23.5 from tail to head.
    for (int i = 0; i < 5; ++i) {
        const qreal x = -size * 0.45 + i * size * 0.22;
        const qreal h = size * (0.36 - std::abs(i - 1.5) * 0.05);
        spine.moveTo(x - size * 0.06, -h);
        spine.quadTo(x + size * 0.06, 0, x - size * 0.06, h);
    }
    spine.moveTo(-size * 0.7, 0);
    spine.lineTo(-size * 0.98, -size * 0.28);
    spine.moveTo(-size * 0.7, 0);
    spine.lineTo(-size * 0.98, size * 0.28);
    // Spine, ribs and tail share one path, so the whole dark stroke lies beneath the bone colour.
    // Stroked one by one, later outlines would cut across earlier bones.
    painter.strokePath(spine, thick);
    painter.strokePath(spine, bone);
    paintShape(painter, ellipse({ size * 0.72, 0 }, size * 0.26, size * 0.22), boneColour, size * 0.04, 4.0);
    painter.fillPath(circle({ size * 0.78, -size * 0.05 }, size * 0.06), outline);
    painter.restore();
}

void paintAmmonite(QPainter& painter, QPointF centre, qreal radius)
{
    const QColor shell(0xE2, 0xB8, 0x84);
    paintShape(painter, circle(centre, radius), shell, radius * 0.12, 4.0);
    QPainterPath spiral;
    // The angle runs to 12 radians, just under two turns, while the distance from the centre
    // shrinks: for radius 100 it falls from 90 to about 11.7.
    for (int i = 0; i <= 120; ++i) {
        const qreal a = i * 0.1;
        const qreal r = radius * 0.9 * std::exp(-a * 0.17);
        const QPointF pt = centre + QPointF(std::cos(a), std::sin(a)) * r;
        i == 0 ? spiral.moveTo(pt) : spiral.lineTo(pt);
    }
    painter.strokePath(spiral, outlinePen(3.5));
    for (int i = 0; i < 10; ++i) {
        const qreal a = i * 0.55;
        const QPointF dir(std::cos(a), std::sin(a));
        painter.setPen(outlinePen(2.5));
        // Each rib joins the spiral to the point it reaches one full turn later; for radius 100
        // the first runs from 90 to about 31. The last needs the spiral up to 11.23 radians, so
        // the 12 drawn are enough.
        painter.drawLine(centre + dir * radius * 0.9 * std::exp(-a * 0.17),
            centre + dir * radius * 0.9 * std::exp(-(a + 2 * M_PI) * 0.17));
    }
}

void paintBone(QPainter& painter, QPointF centre, qreal length, qreal turn)
{
    painter.save();
    painter.translate(centre);
    painter.rotate(turn);
    const qreal k = length * 0.5;
    QPainterPath bone = roundRect(QRectF(-k, -length * 0.08, length, length * 0.16), length * 0.05);
    // The four knobs are merged with the shaft into one silhouette, so paintShape puts no outline
    // or shading where they overlap. They add 0.12 length at each end: length 100 gives a bone 124
    // long.
    for (int sx : { -1, 1 })
        for (int sy : { -1, 1 })
            bone = bone.united(circle({ sx * k, sy * length * 0.1 }, length * 0.12));
    paintShape(painter, bone.simplified(), boneColour, length * 0.04, 4.0);
    painter.restore();
}

void paintCrystalCluster(QPainter& painter, QPointF base, qreal size, const QColor& hue)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    QRadialGradient glow(base + QPointF(0, -size * 0.6), size * 1.5);
    glow.setColorAt(0, QColor(hue.red(), hue.green(), hue.blue(), 70));
    glow.setColorAt(1, QColor(hue.red(), hue.green(), hue.blue(), 0));
    painter.setBrush(glow);
    painter.drawEllipse(base + QPointF(0, -size * 0.6), size * 1.5, size * 1.5);
    painter.restore();
    // One index reads all three arrays, so their lengths and the loop count must agree. The two
    // outer crystals lean outward and come first; the tall one and the small one are painted over
    // them.
    const qreal tilts[] = { -32, 28, -8, 12 };
    const qreal heights[] = { 0.75, 0.7, 1.25, 0.5 };
    const qreal offsets[] = { -0.42, 0.45, -0.05, 0.2 };
    for (int i = 0; i < 4; ++i) {
        painter.save();
        painter.translate(base + QPointF(offsets[i] * size, 0));
        painter.rotate(tilts[i]);
        const qreal h = heights[i] * size, w = size * 0.2;
        QPainterPath gem;
        gem.addPolygon(QPolygonF { { -w, 0 }, { -w, -h * 0.75 }, { 0, -h }, { w, -h * 0.75 }, { w, 0 } });
        gem.closeSubpath();
        // Only the fill is painted here. The outline waits until the facet and shine are done,
        // because the facet would cover the inner half of it.
        paintShape(painter, gem, hue, 0, 0);
        QPainterPath right;
        right.addPolygon(QPolygonF { { 0, -h }, { w, -h * 0.75 }, { w, 0 }, { 0, 0 } });
        painter.fillPath(right, mix(hue, outline, 0.28));
        QPainterPath shine;
        shine.addPolygon(QPolygonF { { -w * 0.6, -h * 0.1 }, { -w * 0.6, -h * 0.7 }, { -w * 0.2, -h * 0.82 }, { -w * 0.2, -h * 0.1 } });
        painter.fillPath(shine, mix(hue, Qt::white, 0.55));
        painter.strokePath(gem, outlinePen(4.0));
        painter.restore();
    }
}

void paintLantern(QPainter& painter, QPointF hook, qreal drop, qreal size)
{
    // With drop 100 and size 40 the cord ends 100 below the hook and the top cap spans 90 to 102,
    // hiding that end. The lower cap reaches down to 166.
    const QPointF body = hook + QPointF(0, drop + size * 0.7);
    painter.save();
    painter.setPen(Qt::NoPen);
    QRadialGradient glow(body, size * 2.6);
    glow.setColorAt(0, QColor(255, 210, 120, 110));
    glow.setColorAt(1, QColor(255, 210, 120, 0));
    painter.setBrush(glow);
    painter.drawEllipse(body, size * 2.6, size * 2.6);
    painter.restore();
    painter.setPen(outlinePen(3.0));
    painter.drawLine(hook, hook + QPointF(0, drop));
    paintShape(painter, roundRect(QRectF(body.x() - size * 0.5, body.y() - size * 0.75, size, size * 1.5), size * 0.35),
        QColor(0xFF, 0xE0, 0x8A), size * 0.12, 4.0);
    paintShape(painter, roundRect(QRectF(body.x() - size * 0.62, body.y() - size * 0.95, size * 1.24, size * 0.3), size * 0.1),
        QColor(0x6B, 0x4A, 0x38), 0, 4.0);
    paintShape(painter, roundRect(QRectF(body.x() - size * 0.62, body.y() + size * 0.65, size * 1.24, size * 0.3), size * 0.1),
        QColor(0x6B, 0x4A, 0x38), 0, 4.0);
    painter.fillPath(ellipse(body, size * 0.16, size * 0.3), QColor(0xFF, 0x9A, 0x3D));
}

void paintWorm(QPainter& painter, QPointF centre, qreal size)
{
    QPainterPath worm;
    worm.moveTo(centre + QPointF(-size, 0));
    worm.cubicTo(centre + QPointF(-size * 0.5, -size * 0.7), centre + QPointF(0, size * 0.7),
        centre + QPointF(size * 0.6, -size * 0.1));
    painter.strokePath(worm, outlinePen(size * 0.32 + 8));
    painter.strokePath(worm, QPen(QColor(0xF3, 0x9A, 0xA8), size * 0.32, Qt::SolidLine, Qt::RoundCap));
    painter.fillPath(circle(centre + QPointF(size * 0.5, -size * 0.14), size * 0.05 + 1.5), outline);
}

void paintTunnel(QPainter& painter, const QPainterPath& route, qreal width, const QColor& earth)
{
    // The strokes must go from widest to narrowest, since each covers the middle of the one
    // before. Width 60 gives 78, 68 and 60, leaving 5 of rim and 4 of outline on each side.
    painter.strokePath(route, QPen(mix(earth, Qt::white, 0.12), width + 18, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.strokePath(route, outlinePen(width + 8));
    painter.strokePath(route, QPen(mix(earth, outline, 0.55), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // On a level stretch this darkest band spans from 0.03 width above the centre line to 0.47
    // below it, so it stays inside the tunnel's half width of 0.5.
    painter.strokePath(route.translated(0, width * 0.22),
        QPen(mix(earth, outline, 0.72), width * 0.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

} // namespace Scenery
