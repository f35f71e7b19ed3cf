#pragma once

#include <QImage>
#include <QPainter>

#include <array>

// The sizes a desktop's icon theme looks for (hicolor's usual set).
inline constexpr std::array desktopIconSizes { 16, 22, 24, 32, 48, 64, 128, 256, 512 };

// The application icon, drawn into a 256x256 box; callers scale the painter for other sizes.
void paintAppIconArt(QPainter& painter);

// The application icon at one of the desktop's icon sizes (16 to 512 pixels square). Sizes
// below 48 get a simpler drawing with thicker lines, since the full one turns to mush there.
QImage drawDesktopIcon(int size);
