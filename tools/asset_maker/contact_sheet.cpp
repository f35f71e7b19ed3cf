/*
 * Builds one sheet from the whole picture list in two passes. The first assigns a rectangle to
 * each picture and measures the total area; the second paints checkerboard, picture and label into
 * those rectangles, shrunk together if the area is too large.
 */
#include "contact_sheet.h"

#include "style.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

constexpr int gap = 40;
constexpr int labelHeight = 48;
constexpr int rowWidth = 6200;
constexpr int largestSide = 4800;

struct Slot {
    // Points into the caller's list, which must stay alive and unchanged while the slots are in
    // use.
    const Picture* picture;
    QRect rect;
};

// Places pictures left to right in rows of a fixed width.
std::vector<Slot> layOut(const PictureList& pictures, QSize* total)
{
    std::vector<Slot> placements;
    int x = gap;
    int y = gap;
    int rowHeight = 0;
    int widest = 0;
    for (const Picture& picture : pictures) {
        const QSize size = picture.drawnSize;
        // The first test keeps a picture wider than the row from leaving an empty row before it.
        // With 1920 px pictures, x runs 40, 2000, 3960, 5920, and the fourth wraps.
        if (x > gap && x + size.width() + gap > rowWidth) {
            x = gap;
            y += rowHeight + labelHeight + gap;
            rowHeight = 0;
        }
        placements.push_back({ &picture, QRect(QPoint(x, y), size) });
        x += size.width() + gap;
        widest = std::max(widest, x);
        rowHeight = std::max(rowHeight, size.height());
    }
    *total = QSize(widest, y + rowHeight + labelHeight + gap);
    return placements;
}

void paintChecker(QPainter& painter, const QRect& rect)
{
    painter.fillRect(rect, QColor(0xE4, 0xE4, 0xE4));
    const int cell = 16;
    for (int cy = rect.top(); cy < rect.bottom(); cy += cell) {
        for (int cx = rect.left(); cx < rect.right(); cx += cell) {
            if (((cx - rect.left()) / cell + (cy - rect.top()) / cell) % 2 == 0)
                painter.fillRect(QRect(cx, cy, cell, cell).intersected(rect), QColor(0xC8, 0xC8, 0xC8));
        }
    }
}

} // namespace

QImage makeContactSheet(const PictureList& pictures)
{
    QSize total;
    const std::vector<Slot> placements = layOut(pictures, &total);
    // Only ever shrinks: a longest side of 9600 gives 0.5, while 3000 stays at 1.
    const qreal scale = std::min(1.0, qreal(largestSide) / std::max(total.width(), total.height()));
    QImage sheet(QSize(int(total.width() * scale), int(total.height() * scale)),
        QImage::Format_RGB32);
    sheet.fill(QColor(0x50, 0x44, 0x3C));
    QPainter painter(&sheet);
    Style::prepare(painter);
    painter.scale(scale, scale);
    painter.setFont(Style::gameFont(labelHeight * 0.6));
    for (const Slot& slot : placements) {
        paintChecker(painter, slot.rect);
        // Stretches the image to its drawn size, so a 64 px icon listed at 48 px appears at 48.
        painter.drawImage(QRectF(slot.rect), slot.picture->image);
        painter.setPen(Qt::white);
        painter.drawText(QRect(slot.rect.left(), slot.rect.bottom() + 4, slot.rect.width() + gap, labelHeight),
            Qt::AlignLeft | Qt::AlignTop, slot.picture->fileName);
    }
    painter.end();
    return sheet;
}
