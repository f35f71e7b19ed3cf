/*
 * Paints small props such as clocks, stars, a bolt and a cloud around a given centre point. Their
 * shapes are built from fractions of one measure, a radius, height or width, so they keep their
 * proportions at any size. The alarm clock reuses the plain clock face, and the star gets its
 * outline from starPath. Parts are painted from back to front, with the case or outline covering
 * the joins.
 */
#include "props.h"

#include "style.h"

#include <QtMath>

namespace Props {

using namespace Style;

QPainterPath starPath(QPointF centre, qreal outer, qreal inner, int points, qreal turn)
{
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        // Starts at the top, because y grows downward, and goes clockwise; turn is in radians.
        // Outer and inner corners alternate, so five points give ten corners 36 degrees apart.
        const qreal angle = -M_PI / 2 + turn + i * M_PI / points;
        const qreal r = (i % 2 == 0) ? outer : inner;
        const QPointF p = centre + QPointF(std::cos(angle) * r, std::sin(angle) * r);
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

void paintClockFace(QPainter& painter, QPointF centre, qreal radius, qreal width)
{
    paintShape(painter, circle(centre, radius), cream, radius * 0.1, width);
    painter.save();
    for (int hour = 0; hour < 12; ++hour) {
        const qreal angle = hour * M_PI / 6;
        // Measures the angle clockwise from twelve: hour 3 gives (1, 0), straight to the right.
        const QPointF dir(std::sin(angle), -std::cos(angle));
        const bool major = hour % 3 == 0;
        painter.setPen(outlinePen(width * (major ? 0.9 : 0.6)));
        // Both kinds of tick end at 0.84 of the radius; those at 12, 3, 6 and 9 start further in
        // and are twice as long.
        painter.drawLine(centre + dir * radius * (major ? 0.68 : 0.76), centre + dir * radius * 0.84);
    }
    // Ten past ten: the friendly pose clock makers use.
    painter.setPen(outlinePen(width * 1.2));
    // The hour hand is about 0.52 of the radius long and thicker; the minute hand below is about
    // 0.63.
    painter.drawLine(centre, centre + QPointF(-0.45, -0.26) * radius);
    painter.setPen(outlinePen(width * 0.9));
    painter.drawLine(centre, centre + QPointF(0.36, -0.52) * radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xE5, 0x3E, 0x3E));
    // Painted after the hands to cover the point where they meet.
    painter.drawEllipse(centre, radius * 0.09, radius * 0.09);
    painter.restore();
}

void paintAlarmClock(QPainter& painter, QPointF centre, qreal radius, const QColor& body)
{
    const qreal w = radius * 0.07;
    // Feet and bells go behind the case.
    for (int side : { -1, 1 }) {
        QPainterPath leg;
        leg.moveTo(centre + QPointF(side * radius * 0.55, radius * 0.7));
        leg.lineTo(centre + QPointF(side * radius * 0.8, radius * 1.12));
        // A wide dark stroke under a narrower coloured one leaves a border of 0.7 w on both sides
        // of the leg.
        painter.setPen(outlinePen(w * 2.6));
        painter.drawPath(leg);
        painter.setPen(QPen(shadowOf(body), w * 1.2, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(leg);
        const QPointF bell = centre + QPointF(side * radius * 0.62, -radius * 0.86);
        paintShape(painter, ellipse(bell, radius * 0.36, radius * 0.3), body, radius * 0.08, w);
    }
    // The knob's lower end is at 0.98 of the radius, just inside the case, which is painted next
    // and hides the join.
    paintShape(painter, roundRect(QRectF(centre.x() - radius * 0.1, centre.y() - radius * 1.28, radius * 0.2, radius * 0.3), radius * 0.06),
        shadowOf(body), 0, w * 0.8);
    paintShape(painter, circle(centre, radius), body, radius * 0.12, w);
    paintClockFace(painter, centre, radius * 0.76, w);
}

void paintStar(QPainter& painter, QPointF centre, qreal radius, const QColor& fill, qreal width)
{
    // An inner radius of half the outer one gives a plumper star than the classic pentagram, whose
    // ratio is about 0.38.
    paintShape(painter, starPath(centre, radius, radius * 0.5, 5), fill, radius * 0.12, width);
}

void paintTwinkle(QPainter& painter, QPointF centre, qreal radius, const QColor& fill)
{
    QPainterPath path;
    // The closer the control points are to the centre, the thinner the rays; for radius 14 they
    // sit 2.52 off both axes.
    const qreal k = radius * 0.18;
    path.moveTo(centre + QPointF(0, -radius));
    path.quadTo(centre + QPointF(k, -k), centre + QPointF(radius, 0));
    path.quadTo(centre + QPointF(k, k), centre + QPointF(0, radius));
    path.quadTo(centre + QPointF(-k, k), centre + QPointF(-radius, 0));
    path.quadTo(centre + QPointF(-k, -k), centre + QPointF(0, -radius));
    painter.fillPath(path, fill);
}

void paintBolt(QPainter& painter, QPointF centre, qreal height, qreal width)
{
    // The corners run from -5u to 5u, so the bolt is exactly height tall. Its breadth follows as
    // 5.7u, while the width argument is the thickness of the outline.
    const qreal u = height / 10.0;
    QPainterPath bolt;
    bolt.moveTo(centre + QPointF(1.2 * u, -5 * u));
    bolt.lineTo(centre + QPointF(-2.8 * u, 0.6 * u));
    bolt.lineTo(centre + QPointF(-0.2 * u, 0.6 * u));
    bolt.lineTo(centre + QPointF(-1.4 * u, 5 * u));
    bolt.lineTo(centre + QPointF(2.9 * u, -1.0 * u));
    bolt.lineTo(centre + QPointF(0.3 * u, -1.0 * u));
    bolt.lineTo(centre + QPointF(1.9 * u, -5 * u));
    bolt.closeSubpath();
    paintShape(painter, bolt, QColor(0xFF, 0xE0, 0x3A), u * 0.45, width);
}

void paintCloud(QPainter& painter, QPointF centre, qreal width, qreal lineWidth)
{
    // The base is 10u wide and the puffs stay within it, so width is the full breadth. The cloud
    // reaches 3.7u above the centre but only 2.2u below it.
    const qreal u = width / 10.0;
    QPainterPath cloud = roundRect(QRectF(centre.x() - 5 * u, centre.y() - 0.2 * u, 10 * u, 2.4 * u), 1.2 * u);
    // Merging the puffs into one path keeps the outline from crossing the inside of the cloud.
    cloud = cloud.united(circle(centre + QPointF(-2.4 * u, -0.2 * u), 1.8 * u));
    cloud = cloud.united(circle(centre + QPointF(0.4 * u, -1.2 * u), 2.5 * u));
    cloud = cloud.united(circle(centre + QPointF(3.0 * u, 0.1 * u), 1.6 * u));
    cloud = cloud.simplified();
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0xFF, 0xFF));
    painter.drawPath(cloud);
    painter.setBrush(QColor(0xE3, 0xF1, 0xFB));
    // Removing a copy moved up leaves a strip along the undersides, which becomes the shade.
    painter.drawPath(cloud.subtracted(cloud.translated(0, -0.6 * u)));
    painter.setPen(outlinePen(lineWidth, mix(outline, skyTop, 0.45)));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(cloud);
    painter.restore();
}

} // namespace Props
