#pragma once

#include "engine/packed_picture.h"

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

// Draws a packed picture as drawScaledPixmap draws a whole one, band by band: each band that
// meets deviceClip (or, with an empty clip, the painter's device) is copied one to one where the
// whole picture's rows would land, which gives the same pixels. bandFor(index) gives a band's
// pixels (normally from the drawing component's cache). Transformed, or drawn at another size
// than it was packed at, the picture is drawn whole from wholeFor.
using BandSource = std::function<const QImage&(int index)>;
void drawPackedPicture(QPainter& painter, const QRectF& localRect, double opacity, const QRectF& deviceClip,
    const PackedPicture& packed, const BandSource& bandFor, const PixmapSource& wholeFor);
