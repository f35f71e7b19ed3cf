#include "picture.h"
#include "props.h"
#include "style.h"

using namespace Style;

namespace {

// The game draws this banner at (0, -25) and starts the time digits at
// x 400, y 50, so the plate is centred on picture row 110 and its pointed end
// touches the right edge, leading the eye into the figures.
QImage paintTimeBanner()
{
    QImage image = blankCanvas(400, 200);
    QPainter p(&image);
    prepare(p);
    QPainterPath plate;
    plate.moveTo(120, 70);
    plate.lineTo(366, 70);
    plate.quadTo(372, 70, 376, 75);
    plate.lineTo(394, 104);
    plate.quadTo(397, 110, 394, 116);
    plate.lineTo(376, 145);
    plate.quadTo(372, 150, 366, 150);
    plate.lineTo(120, 150);
    plate.closeSubpath();
    p.fillPath(plate.translated(0, 6), QColor(0x3B, 0x24, 0x18, 90));
    paintShape(p, plate, menuOrange, 8.0);
    p.setPen(QPen(QColor(255, 255, 255, 150), 4, Qt::DashLine, Qt::RoundCap));
    p.drawLine(QPointF(176, 82), QPointF(362, 82));
    const QPainterPath label = centredText(QStringLiteral("남은 시간"), gameFont(44), QPointF(262, 112));
    paintBoldText(p, label, cream, 4.0, 2.0);
    Props::paintAlarmClock(p, QPointF(94, 112), 58, QColor(0xE8, 0x4F, 0x43));
    return image;
}

// Nine-slice source: the game cuts it into thirds, so every curved or
// decorated part stays inside the 60 px corners and the middle is flat.
QImage paintMenuButton()
{
    constexpr int size = 180;
    QImage image = blankCanvas(size, size);
    QPainter p(&image);
    prepare(p);
    const QRectF outer(5, 5, size - 10, size - 10);
    const QPainterPath body = roundRect(outer, 38);
    const QColor lip = mix(menuOrange, outline, 0.32);
    p.fillPath(body, lip);
    const QPainterPath face = roundRect(outer.adjusted(0, 0, 0, -18), 38);
    p.fillPath(face, menuOrange);
    const QPainterPath shine = roundRect(QRectF(22, 16, size - 44, 22), 11);
    p.fillPath(shine, mix(menuOrange, Qt::white, 0.42));
    p.strokePath(face, outlinePen(3.0, mix(outline, menuOrange, 0.35)));
    p.strokePath(body, outlinePen(5.0));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawEllipse(QPointF(26, 30), 5, 5);
    return image;
}

} // namespace

void addHud(PictureList& out)
{
    out.push_back({ QStringLiteral("time.png"), paintTimeBanner(), QSize(400, 200) });
    out.push_back({ QStringLiteral("menu_button.png"), paintMenuButton(), QSize(180, 180) });
}
