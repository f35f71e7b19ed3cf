#pragma once

#include <QByteArray>
#include <QImage>

#include <vector>

// The sizes Windows picks from for a program's icon: the shell's small and large icons at the
// usual display scales, and the 256-pixel one its largest views show. ICO holds nothing larger.
inline constexpr int windowsIconSizes[] { 16, 24, 32, 48, 64, 128, 256 };

// An ICO file holding each image as PNG (which Windows reads in icons since Vista), in the
// order given. Empty when an image is not square, is larger than 256 pixels or cannot be
// encoded.
QByteArray windowsIcon(const std::vector<QImage>& images);
