#include "app/window_fit.h"

#include <algorithm>
#include <cmath>

WindowFit WindowFit::within(const QRect& availableArea, const QMargins& frame, const QSize& content)
{
    if (availableArea.isEmpty() || content.isEmpty())
        return { 1.0, content, availableArea.topLeft() };

    const QSize room = availableArea.size().shrunkBy(frame);
    double scale = 1.0;
    QSize size = content;
    if (room.width() < content.width() || room.height() < content.height()) {
        const double fitting = std::min(double(room.width()) / content.width(), double(room.height()) / content.height());
        scale = std::max(fitting, minimumScale);
        // Rounded down, so that the scaled picture never needs a pixel more than the area has; the
        // allowance keeps 1080 * (768 / 1080) at 768 instead of 767.
        auto scaled = [scale](int length) { return int(std::floor(length * scale + 1e-6)); };
        size = QSize(scaled(content.width()), scaled(content.height()));
    }
    const QSize outer = size.grownBy(frame);
    const QPoint centred = availableArea.topLeft()
        + QPoint((availableArea.width() - outer.width()) / 2, (availableArea.height() - outer.height()) / 2);
    // On an area too small even for the smallest window, the title bar stays on it, so that the
    // window can still be moved.
    return { scale, size, QPoint(std::max(centred.x(), availableArea.left()), std::max(centred.y(), availableArea.top())) };
}
