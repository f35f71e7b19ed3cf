#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where the fixed window opens on a screen, and how large. Wherever the screen's available area
// holds the window at its full size together with its frame, the window opens at its full size;
// elsewhere the same window is scaled down uniformly until window and frame fit, never stretched
// on one axis. Either way it is centred in the available area.
struct WindowFit {
    // A screen this small cannot show the game legibly; the window stays at least this large
    // rather than shrinking to nothing.
    static constexpr double minimumScale = 0.25;

    // 1 for the full-size window, less than 1 for a scaled one.
    double scale = 1.0;
    // The window's own area, without its frame.
    QSize size;
    // The top-left corner of the window's frame, the position QWidget::move() takes.
    QPoint framePosition;

    bool isScaled() const { return scale < 1.0; }
    bool operator==(const WindowFit&) const = default;

    // The fit of a window whose full size is content, with that frame, on that available area.
    // An empty area (no screen known) gives the full size at the area's corner.
    static WindowFit within(const QRect& availableArea, const QMargins& frame, const QSize& content);
};
