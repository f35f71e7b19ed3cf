/*
 * Draws the surface pieces of a landscape with QPainter, mostly laid out as multiples of a given
 * size, with y growing downward. Closed pieces are built as a QPainterPath and go through
 * paintShape, which fills, shades and outlines them. Roots and flower stems are open lines,
 * stroked with a wide dark pen and then a narrower coloured one. Later parts cover earlier ones,
 * so the order of calls inside a function matters.
 */
#include "scenery.h"

#include "props.h"
#include "style.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QtMath>

using namespace Style;

namespace Scenery {

// Two sines are added, so the line strays at most 1.4 times amplitude from y. Their periods are
// one and about 1.23 wavelengths, so the ridge does not simply repeat after each wavelength.
// wavelength must not be 0.
QPainterPath wavyGround(qreal y, qreal bottom, qreal width, qreal amplitude, qreal wavelength,
    qreal phase)
{
    QPainterPath path;
    path.moveTo(-10, bottom);
    // Steps of 8 can stop almost 8 short of width + 10, which is still right of width, so the
    // slanted closing edge stays outside the picture. For width 105 the last sample is at 110.
    for (qreal x = -10; x <= width + 10; x += 8)
        path.lineTo(x, y + amplitude * std::sin(x / wavelength * 2 * M_PI + phase) + amplitude * 0.4 * std::sin(x / wavelength * 5.1 + phase * 2));
    path.lineTo(width + 10, bottom);
    path.closeSubpath();
    return path;
}

void paintVerticalGradient(QPainter& painter, const QRectF& rect, const QColor& top,
    const QColor& bottom)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(rect, gradient);
}

void paintSun(QPainter& painter, QPointF centre, qreal radius)
{
    const QColor sun(0xFF, 0xD8, 0x4D);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 240, 170, 90));
    painter.drawEllipse(centre, radius * 1.6, radius * 1.6);
    painter.restore();
    paintShape(painter, Props::starPath(centre, radius * 1.3, radius * 1.02, 12), QColor(0xFF, 0xB8, 0x3D),
        0, 5.0);
    paintShape(painter, circle(centre, radius), sun, radius * 0.12, 5.0);
}

void paintStone(QPainter& painter, QPointF centre, qreal size, const QColor& colour, qreal turn)
{
    painter.save();
    painter.translate(centre);
    // The stone is built around the origin, so this turns it about its centre. The shading of
    // paintShape turns with it: at 90 degrees the highlight faces the upper right.
    painter.rotate(turn);
    QPainterPath stone;
    stone.moveTo(-size, size * 0.2);
    stone.cubicTo(-size, -size * 0.6, -size * 0.3, -size * 0.75, size * 0.2, -size * 0.7);
    stone.cubicTo(size * 0.8, -size * 0.65, size * 1.05, -size * 0.1, size, size * 0.25);
    stone.cubicTo(size * 0.95, size * 0.7, -size * 0.9, size * 0.75, -size, size * 0.2);
    paintShape(painter, stone, colour, std::max(3.0, size * 0.16), 4.0);
    painter.restore();
}

void paintRoot(QPainter& painter, QPointF top, qreal length, qreal thickness, qreal sway)
{
    const QColor root(0xD9, 0xA8, 0x6C);
    QPainterPath main;
    main.moveTo(top);
    main.cubicTo(top + QPointF(sway, length * 0.3), top + QPointF(-sway, length * 0.6),
        top + QPointF(sway * 0.5, length));
    QPainterPath branch;
    branch.moveTo(main.pointAtPercent(0.4));
    branch.quadTo(main.pointAtPercent(0.45) + QPointF(sway * 0.8, length * 0.1),
        main.pointAtPercent(0.4) + QPointF(sway * 1.2, length * 0.3));
    for (const auto& [path, w] : { std::pair { main, thickness }, std::pair { branch, thickness * 0.6 } }) {
        // A pen 8 wider leaves 4 of outline on each side: thickness 20 gives 28 under 20 for the
        // root and 20 under 12 for its branch.
        painter.strokePath(path, outlinePen(w + 8));
        painter.strokePath(path, QPen(root, w, Qt::SolidLine, Qt::RoundCap));
        painter.strokePath(path.translated(-w * 0.2, 0), QPen(highlightOf(root), w * 0.3, Qt::SolidLine, Qt::RoundCap));
    }
}

void paintGrassTuft(QPainter& painter, QPointF base, qreal size)
{
    QPainterPath tuft;
    tuft.moveTo(base + QPointF(-size, 0));
    tuft.quadTo(base + QPointF(-size * 0.8, -size * 0.8), base + QPointF(-size * 1.1, -size * 1.5));
    // The low control point makes the edge sag between blades: halfway along it is 1.25 size high,
    // while the tips stand at 1.5 and 1.9.
    tuft.quadTo(base + QPointF(-size * 0.2, -size * 0.8), base + QPointF(0, -size * 1.9));
    tuft.quadTo(base + QPointF(size * 0.2, -size * 0.8), base + QPointF(size * 1.1, -size * 1.4));
    tuft.quadTo(base + QPointF(size * 0.8, -size * 0.6), base + QPointF(size, 0));
    tuft.closeSubpath();
    paintShape(painter, tuft, mix(grass, Qt::white, 0.1), size * 0.25, 4.0);
}

void paintFlower(QPainter& painter, QPointF base, qreal size, const QColor& petals)
{
    const QPointF head = base + QPointF(0, -size * 2.2);
    QPainterPath stem;
    stem.moveTo(base);
    stem.quadTo(base + QPointF(size * 0.4, -size), head);
    painter.strokePath(stem, outlinePen(size * 0.35 + 6));
    painter.strokePath(stem, QPen(mix(grass, outline, 0.1), size * 0.35, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 5; ++i) {
        // The quarter turn back puts the first petal straight up, and the others follow 72 degrees
        // apart. Neighbouring centres lie about 0.73 size apart and each petal is 1.0 size wide,
        // so they overlap.
        const qreal a = i * 2 * M_PI / 5 - M_PI / 2;
        paintShape(painter, circle(head + QPointF(std::cos(a), std::sin(a)) * size * 0.62, size * 0.5),
            petals, size * 0.1, 3.5);
    }
    paintShape(painter, circle(head, size * 0.42), QColor(0xFF, 0xD8, 0x4D), size * 0.08, 3.5);
}

void paintMushroom(QPainter& painter, QPointF base, qreal size)
{
    paintShape(painter, roundRect(QRectF(base.x() - size * 0.35, base.y() - size * 1.2, size * 0.7, size * 1.2), size * 0.3),
        cream, size * 0.1, 4.0);
    QPainterPath cap;
    cap.moveTo(base + QPointF(-size, -size * 1.05));
    cap.cubicTo(base + QPointF(-size, -size * 2.3), base + QPointF(size, -size * 2.3),
        base + QPointF(size, -size * 1.05));
    // The middle of the underside hangs 0.925 size above the base, lower than the stem's top at
    // 1.2, so the cap has to be painted after the stem to hide that top.
    cap.quadTo(base + QPointF(0, -size * 0.8), base + QPointF(-size, -size * 1.05));
    paintShape(painter, cap, QColor(0xE8, 0x4F, 0x43), size * 0.14, 4.0);
    for (const QPointF& d : { QPointF(-0.45, -1.55), QPointF(0.25, -1.8), QPointF(0.55, -1.35) })
        painter.fillPath(circle(base + d * size, size * 0.17), cream);
}

} // namespace Scenery
