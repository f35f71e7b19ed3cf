#include "icons.h"
#include "mole.h"
#include "picture.h"
#include "style.h"

using namespace Style;

// The window icon: the mole peeking out of its hole under a patch of sky.
void paintAppIconArt(QPainter& p)
{
    const QPainterPath badge = roundRect(QRectF(8, 8, 240, 240), 54);
    p.save();
    p.setClipPath(badge);
    p.fillRect(QRectF(0, 0, 256, 256), skyTop);
    p.fillRect(QRectF(0, 70, 256, 100), mix(skyTop, skyBottom, 0.6));
    paintShape(p, ellipse({ 128, 330 }, 200, 160), grass, 8.0, 4.0);
    paintShape(p, ellipse({ 128, 360 }, 190, 150), topsoil, 0, 4.0);
    const QPainterPath hole = ellipse({ 128, 196 }, 76, 20);
    p.fillPath(hole, QColor(0x2A, 0x1A, 0x12));
    // The mole is clipped so that it seems to rise out of the hole.
    QPainterPath visible;
    visible.addRect(QRectF(0, 0, 256, 196));
    p.setClipPath(badge.intersected(visible));
    p.translate(128 - 80 * 1.35, 2);
    p.scale(1.35, 1.35);
    paintMole(p, MolePose::front);
    p.restore();
    // The front lip of the hole hides where the mole's body is cut off.
    QPainterPath lower;
    lower.addRect(QRectF(0, 196, 256, 60));
    const QPainterPath lip = ellipse({ 128, 198 }, 90, 30).subtracted(ellipse({ 128, 192 }, 76, 20)).intersected(lower);
    paintShape(p, lip, mix(topsoil, Qt::white, 0.15), 5.0, 4.0);
    p.strokePath(badge, outlinePen(6.0));
}

namespace {

QImage paintAppIcon()
{
    QImage image = blankCanvas(256, 256);
    QPainter p(&image);
    prepare(p);
    paintAppIconArt(p);
    return image;
}

QImage paintSendIcon()
{
    QImage image = blankCanvas(64, 64);
    QPainter p(&image);
    prepare(p);
    const QPointF tip(58, 8), wing(5, 29), fold(26, 38), tail(35, 59);
    QPainterPath upper;
    upper.addPolygon(QPolygonF { tip, wing, fold });
    upper.closeSubpath();
    QPainterPath lower;
    lower.addPolygon(QPolygonF { tip, fold, tail });
    lower.closeSubpath();
    paintShape(p, lower, QColor(0xBF, 0xE1, 0xFF), 0, 3.0);
    paintShape(p, upper, Qt::white, 0, 3.0);
    p.strokePath(upper.united(lower), outlinePen(3.5));
    return image;
}

} // namespace

void addIcons(PictureList& out)
{
    out.push_back({ QStringLiteral("app_icon.png"), paintAppIcon(), QSize(256, 256) });
    out.push_back({ QStringLiteral("send_icon.png"), paintSendIcon(), QSize(64, 64) });
}
