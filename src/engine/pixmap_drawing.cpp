#include "engine/pixmap_drawing.h"

#include <QPaintDevice>
#include <QPainter>
#include <cmath>
#include <optional>

namespace {

// Where a picture drawn over localRect lands when copied one to one onto device pixels.
struct OneToOne {
    QSize pixels;
    QPointF devicePoint;
    QRectF deviceRect;
};

// Nothing when the painter rotates or mirrors.
std::optional<OneToOne> placeOneToOne(const QPainter& painter, const QRectF& localRect)
{
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale || device.m11() <= 0 || device.m22() <= 0)
        return std::nullopt;
    const QRectF deviceRect = device.mapRect(localRect);
    // The size comes from the scale alone, not from where the rectangle lands, so a moving
    // picture keeps one cached copy.
    const QSize pixels(std::max(1, int(std::lround(localRect.width() * device.m11()))),
        std::max(1, int(std::lround(localRect.height() * device.m22()))));
    return OneToOne { pixels, QPointF(std::round(deviceRect.left()), std::round(deviceRect.top())), deviceRect };
}

// Runs copy with the painter drawing in device pixels at the given opacity, then puts it back.
template<typename Copy>
void onDevicePixels(QPainter& painter, double opacity, Copy copy)
{
    const QTransform savedTransform = painter.worldTransform();
    const qreal savedOpacity = painter.opacity();
    // Beneath the world transform lies whatever maps the painter's own coordinates onto device
    // pixels: the screen's density (two on a screen of twice the density), and for a painter lent
    // by QWidget::render (a widget shown scaled in a graphics scene) the lender's transform too.
    // The world transform undoes all of it for the copy, so that it lands one to one on device
    // pixels.
    const QTransform beneath = savedTransform.inverted() * painter.deviceTransform();
    painter.setWorldTransform(beneath.isIdentity() ? QTransform() : beneath.inverted());
    painter.setOpacity(savedOpacity * opacity);
    copy();
    painter.setOpacity(savedOpacity);
    painter.setWorldTransform(savedTransform);
}

void drawTransformed(QPainter& painter, const QRectF& localRect, double opacity, const PixmapSource& pixmapFor)
{
    const QSize pixels = localRect.size().toSize().expandedTo({ 1, 1 });
    const qreal saved = painter.opacity();
    painter.setOpacity(saved * opacity);
    painter.drawPixmap(localRect, pixmapFor(pixels), QRectF(QPointF(), pixels));
    painter.setOpacity(saved);
}

}

void drawScaledPixmap(QPainter& painter, const QRectF& localRect, double opacity, const QRectF& deviceClip,
    const PixmapSource& pixmapFor)
{
    if (opacity <= 0.0 || localRect.isEmpty())
        return;
    const auto place = placeOneToOne(painter, localRect);
    if (!place) {
        // Rotated or mirrored: rare, so let the painter transform the picture.
        drawTransformed(painter, localRect, opacity, pixmapFor);
        return;
    }
    if (!deviceClip.isEmpty() && !place->deviceRect.intersects(deviceClip))
        return;
    const QPixmap& pixmap = pixmapFor(place->pixels);
    onDevicePixels(painter, opacity, [&] { painter.drawPixmap(place->devicePoint, pixmap); });
}

void drawPackedPicture(QPainter& painter, const QRectF& localRect, double opacity, const QRectF& deviceClip,
    const PackedPicture& packed, const BandSource& bandFor, const PixmapSource& wholeFor)
{
    if (opacity <= 0.0 || localRect.isEmpty())
        return;
    const auto place = placeOneToOne(painter, localRect);
    if (!place || place->pixels != packed.size()) {
        // Transformed, or at a size nobody planned: the picture whole, as any other.
        drawScaledPixmap(painter, localRect, opacity, deviceClip, wholeFor);
        return;
    }
    QRectF shown = deviceClip;
    if (shown.isEmpty()) {
        const QPaintDevice* device = painter.device();
        shown = QRectF(0, 0, device->width() * device->devicePixelRatioF(), device->height() * device->devicePixelRatioF());
    }
    onDevicePixels(painter, opacity, [&] {
        for (int index = 0; index < packed.bandCount(); ++index) {
            const QPointF at = place->devicePoint + QPointF(packed.bandRect(index).topLeft());
            if (!QRectF(at, packed.bandRect(index).size()).intersects(shown))
                continue;
            // The rows land exactly where the whole picture's rows would: the same copy, cut.
            if (const QImage& band = bandFor(index); !band.isNull())
                painter.drawImage(at, band);
        }
    });
}
