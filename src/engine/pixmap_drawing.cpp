#include "engine/pixmap_drawing.h"

#include <QPaintDevice>
#include <QPainter>
#include <cmath>

void drawScaledPixmap(QPainter& painter, const QRectF& localRect, double opacity, const QRectF& deviceClip,
    const PixmapSource& pixmapFor)
{
    if (opacity <= 0.0 || localRect.isEmpty())
        return;
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale || device.m11() <= 0 || device.m22() <= 0) {
        // Rotated or mirrored: rare, so let the painter transform the picture.
        const QSize pixels = localRect.size().toSize().expandedTo({ 1, 1 });
        const qreal saved = painter.opacity();
        painter.setOpacity(saved * opacity);
        painter.drawPixmap(localRect, pixmapFor(pixels), QRectF(QPointF(), pixels));
        painter.setOpacity(saved);
        return;
    }
    const QRectF deviceRect = device.mapRect(localRect);
    if (!deviceClip.isEmpty() && !deviceRect.intersects(deviceClip))
        return;
    // The size comes from the scale alone, not from where the rectangle lands, so a moving
    // picture keeps one cached copy.
    const QSize pixels(std::max(1, int(std::lround(localRect.width() * device.m11()))),
        std::max(1, int(std::lround(localRect.height() * device.m22()))));
    const QPointF devicePoint(std::round(deviceRect.left()), std::round(deviceRect.top()));
    const QPixmap& pixmap = pixmapFor(pixels);

    const QTransform savedTransform = painter.worldTransform();
    const qreal savedOpacity = painter.opacity();
    // Beneath the world transform lies whatever maps the painter's own coordinates onto device
    // pixels: the screen's density (two on a screen of twice the density), and for a painter lent
    // by QWidget::render (a widget shown scaled in a graphics scene) the lender's transform too.
    // The world transform undoes all of it for the copy, so that it lands one to one on device
    // pixels.
    const QTransform beneath = savedTransform.inverted() * device;
    painter.setWorldTransform(beneath.isIdentity() ? QTransform() : beneath.inverted());
    painter.setOpacity(savedOpacity * opacity);
    painter.drawPixmap(devicePoint, pixmap);
    painter.setOpacity(savedOpacity);
    painter.setWorldTransform(savedTransform);
}
