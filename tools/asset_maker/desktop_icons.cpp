#include "icons.h"
#include "style.h"

using namespace Style;

namespace {

const QColor fur(0x8C, 0x64, 0x50);
const QColor furBack(0x66, 0x44, 0x36);
const QColor snout(0xF6, 0xDF, 0xC2);
const QColor nose(0xFF, 0x86, 0x9C);
const QColor hole(0x2A, 0x1A, 0x12);

// The small icon keeps what reads at 16 to 32 pixels: the sky, the ground, the hole and a big
// mole head with its eyes and pink nose. Lines are measured in screen pixels (line pixels wide
// on the finished icon), so they stay crisp instead of fading to a blur when scaled down.
void paintSmallAppIconArt(QPainter& p, qreal line)
{
    const QPainterPath badge = roundRect(QRectF(8, 8, 240, 240), 54);
    p.save();
    p.setClipPath(badge);
    p.fillRect(QRectF(0, 0, 256, 256), skyTop);
    paintFlat(p, ellipse({ 128, 340 }, 220, 150), grass, line);
    paintFlat(p, ellipse({ 128, 372 }, 210, 150), topsoil, 0);
    p.fillPath(ellipse({ 128, 204 }, 92, 26), hole);

    QPainterPath aboveGround;
    aboveGround.addRect(QRectF(0, 0, 256, 204));
    p.setClipPath(badge.intersected(aboveGround));
    const QPainterPath head = ellipse({ 128, 150 }, 78, 84);
    paintShape(p, head, fur, 0, line);
    p.fillPath(head.subtracted(ellipse({ 120, 160 }, 78, 84)), furBack);
    p.strokePath(head, outlinePen(line));
    paintFlat(p, ellipse({ 128, 160 }, 40, 30), snout, line * 0.75);
    p.fillPath(ellipse({ 98, 118 }, 12, 14), outline);
    p.fillPath(ellipse({ 158, 118 }, 12, 14), outline);
    paintFlat(p, ellipse({ 128, 146 }, 20, 14), nose, line * 0.75);
    p.restore();
    p.strokePath(badge, outlinePen(line * 1.1));
}

}

QImage drawDesktopIcon(int size)
{
    QImage image = blankCanvas(size, size);
    QPainter p(&image);
    prepare(p);
    const qreal scale = size / 256.0;
    p.scale(scale, scale);
    if (size >= 48)
        paintAppIconArt(p);
    else
        paintSmallAppIconArt(p, 1.3 / scale);
    return image;
}
