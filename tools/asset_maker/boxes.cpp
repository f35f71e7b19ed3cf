/*
 * Paints the two bonus boxes and appends them to the picture list. Both painters lay down the
 * shared body first, then their own emblem and twinkles, since later strokes cover earlier ones.
 */
#include "picture.h"
#include "props.h"
#include "style.h"

using namespace Style;

namespace {

// A chunky lidded box; the emblem on its front says what the bonus does.
void paintBoxBody(QPainter& p, const QColor& body, const QColor& trim)
{
    p.fillPath(roundRect(QRectF(16, 138, 128, 18), 9), QColor(0x3B, 0x24, 0x18, 70));
    paintShape(p, roundRect(QRectF(14, 40, 132, 112), 16), body, 9.0);
    // Corner plates make it read as a sturdy crate rather than a tile.
    for (const QPointF& c : { QPointF(24, 142), QPointF(136, 142) })
        paintShape(p, roundRect(QRectF(c.x() - 11, c.y() - 11, 22, 22), 6), trim, 3.0, 3.0);
    // The lid starts at row 20 and ends at row 58, overlapping the body's top edge at row 40, so
    // no gap shows. It sticks out 8 px on either side.
    paintShape(p, roundRect(QRectF(6, 20, 148, 38), 14), mix(body, Qt::white, 0.12), 6.0);
    paintShape(p, roundRect(QRectF(64, 16, 32, 46), 8), trim, 4.0, 3.5);
}

QImage paintTimeBox()
{
    QImage image = blankCanvas(160, 160);
    QPainter p(&image);
    prepare(p);
    paintBoxBody(p, gold, QColor(0xE5, 0x4B, 0x4B));
    Props::paintClockFace(p, { 80, 102 }, 38, 4.0);
    Props::paintTwinkle(p, { 142, 18 }, 13, Qt::white);
    Props::paintTwinkle(p, { 20, 76 }, 8, QColor(255, 255, 255, 220));
    return image;
}

QImage paintPowerBox()
{
    QImage image = blankCanvas(160, 160);
    QPainter p(&image);
    prepare(p);
    const QColor blue(0x2F, 0x6F, 0xF0);
    paintBoxBody(p, blue, QColor(0xC9, 0xD6, 0xE3));
    // The disc covers rows 66 to 138, clear of the clasp above, which ends at row 62, and inside
    // the body, which ends at row 152.
    paintShape(p, circle({ 80, 102 }, 36), QColor(0x1B, 0x2E, 0x6B), 5.0, 4.0);
    Props::paintBolt(p, { 80, 102 }, 62, 3.5);
    Props::paintTwinkle(p, { 142, 18 }, 13, Qt::white);
    Props::paintTwinkle(p, { 20, 76 }, 8, QColor(255, 255, 255, 220));
    return image;
}

} // namespace

void addBoxes(PictureList& out)
{
    out.push_back({ QStringLiteral("item_box.png"), paintTimeBox(), QSize(160, 160) });
    out.push_back({ QStringLiteral("blue_box.png"), paintPowerBox(), QSize(160, 160) });
}
