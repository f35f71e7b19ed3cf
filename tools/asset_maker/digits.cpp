#include "picture.h"
#include "style.h"

using namespace Style;

namespace {

const QColor digitFill(0xFF, 0xF8, 0xE8);

// Digits are cream with a thick outline and a drop shadow so they stay legible
// over the sky, the dark earth and every block colour.
QImage paintDigit(int digit)
{
    QImage image = blankCanvas(70, 70);
    QPainter p(&image);
    prepare(p);
    const QFont font = gameFont(72);
    const QPainterPath glyph = centredText(QString::number(digit), font, QPointF(34, 34));
    paintBoldText(p, glyph, digitFill, 5.0, 2.5);
    // A lighter top half gives the figures a little shine without a gradient.
    p.setClipRect(QRectF(0, 0, 70, 30));
    p.fillPath(glyph, QColor(255, 255, 255));
    return image;
}

// The game draws the dot 50 px below the digits' top, so the dot lies in the
// lower part of its picture, level with the bottom of the figures.
QImage paintDot()
{
    QImage image = blankCanvas(30, 30);
    QPainter p(&image);
    prepare(p);
    QPainterPath dot;
    dot.addEllipse(QPointF(14, 15), 6.5, 6.5);
    paintBoldText(p, dot, digitFill, 5.0, 2.0);
    return image;
}

// The game draws the minus sign 40 x 40 at 15 px below the digits' top, so
// the picture's centre lies level with the digits' centre. It is the game
// font's own hyphen, drawn like the digits, so it has their stroke and their
// rounded ends.
QImage paintMinus()
{
    QImage image = blankCanvas(40, 40);
    QPainter p(&image);
    prepare(p);
    const QPainterPath glyph = centredText(QStringLiteral("-"), gameFont(72), QPointF(19, 19));
    paintBoldText(p, glyph, digitFill, 5.0, 2.5);
    return image;
}

} // namespace

void addDigits(PictureList& out)
{
    for (int digit = 0; digit <= 9; ++digit)
        out.push_back({ QStringLiteral("%1.png").arg(digit), paintDigit(digit), QSize(70, 70) });
    out.push_back({ QStringLiteral("dot.png"), paintDot(), QSize(30, 30) });
    out.push_back({ QStringLiteral("minus.png"), paintMinus(), QSize(40, 40) });
}
