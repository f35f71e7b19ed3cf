#pragma once

#include <QPixmap>
#include <QRectF>
#include <functional>

class QPainter;

// Draws a picture stretched over a local rectangle by blitting a copy made at the exact device
// size, which is what keeps a frame cheap: no scaling per frame, just a copy of pixels.
// pixmapFor(pixels) returns that copy (normally from a cache), one pixmap pixel per device pixel
// whatever the screen's density. Nothing is drawn when the rectangle lies outside deviceClip (an
// empty clip means no culling).
using PixmapSource = std::function<const QPixmap&(QSize pixels)>;
void drawScaledPixmap(QPainter& painter, const QRectF& localRect, double opacity, const QRectF& deviceClip,
    const PixmapSource& pixmapFor);
