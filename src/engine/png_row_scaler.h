#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Decodes an opaque PNG straight to a smaller size a few rows at a time, so that the whole
// picture is never held: the game's background is 1920 x 4257, 31 MiB decoded, for a copy of
// about 21 MiB on a common screen.
//
// The pixels are exactly those of QImageReader's decoding followed by QImage::scaled() with
// Qt::SmoothTransformation (Qt's area-averaging scaler, reproduced here with the same integer
// arithmetic), in QImage::Format_RGB32.
namespace PngRowScaler {

// Whether this build can decode that way at all (it needs libpng).
bool isAvailable();

// The picture at exactly that many pixels, or a null image when the file is not one this reads:
// anything but an 8-bit RGB PNG without transparency or interlacing, or a size that is not
// smaller on both axes. The caller then decodes it the usual way, which also reports errors.
QImage decodeScaledDown(const QString& path, QSize pixels);

}
