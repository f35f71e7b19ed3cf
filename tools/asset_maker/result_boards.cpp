/*
 * Paints the two boards shown when a game ends, one for running out of time and one for success.
 * Both put a wooden panel on a blank canvas, hang a ribbon with a Korean caption across its top
 * and stand a mole on the panel with props around it. The caption uses the game font, so that must
 * be loaded beforehand. Positions are fixed for a 1280x720 board whose middle is x 640.
 */
#include "mole.h"
#include "picture.h"
#include "props.h"
#include "style.h"

#include <QtMath>

using namespace Style;

namespace {

constexpr int boardWidth = 1280;
constexpr int boardHeight = 720;
// The game puts its button over the bottom quarter, so nothing is drawn below.
constexpr qreal contentBottom = 545;

void paintPanel(QPainter& p)
{
    const QColor wood(0xC9, 0x8A, 0x4B);
    // The shadow is the panel's shape moved 10 right and 12 down, painted first so that just its
    // edge shows.
    p.fillPath(roundRect(QRectF(290, 172, 720, 380), 44), QColor(0x3B, 0x24, 0x18, 80));
    paintShape(p, roundRect(QRectF(280, 160, 720, 380), 44), wood, 12.0, 6.0);
    // Inset by 26 on all four sides, which is why its width and height are 52 less than those of
    // the wood.
    paintShape(p, roundRect(QRectF(306, 186, 668, 328), 28), cream, 8.0, 4.0);
}

// A banner with folded tails; the tails sit lower and darker, as if the
// ribbon wraps behind the board.
void paintRibbon(QPainter& p, const QColor& colour, const QString& text)
{
    const QColor tail = mix(colour, outline, 0.3);
    for (int side : { -1, 1 }) {
        // The tails mirror each other about x 640. The right one runs from 1000 to 1170 with its
        // notch at 1130; the band painted afterwards ends at 1100 and hides the inner part.
        const qreal x = 640 + side * 470;
        QPainterPath end;
        end.moveTo(x - side * 110, 150);
        end.lineTo(x + side * 60, 150);
        end.lineTo(x + side * 20, 205);
        end.lineTo(x + side * 60, 260);
        end.lineTo(x - side * 110, 260);
        end.closeSubpath();
        paintShape(p, end, tail, 6.0, 5.0);
    }
    QPainterPath band;
    band.moveTo(180, 110);
    // Top and bottom curves have the same shape 130 apart, so the band keeps its height. Its
    // middle rises to y 90 at the top and 220 at the bottom.
    band.quadTo(640, 70, 1100, 110);
    band.lineTo(1100, 240);
    band.quadTo(640, 200, 180, 240);
    band.closeSubpath();
    paintShape(p, band, colour, 12.0, 6.0);
    // The font size is fixed, so a longer caption is not shrunk to fit the 920 wide band.
    const QPainterPath label = centredText(text, gameFont(104), QPointF(640, 165));
    paintBoldText(p, label, cream, 7.0, 5.0);
}

void paintMoleAt(QPainter& p, QPointF feet, qreal scale, MolePose pose, MoleMood mood)
{
    p.save();
    // Moves the bottom centre of the mole's 160 unit box to feet: (520, 508) at scale 1.55 puts
    // the corner at (396, 260).
    p.translate(feet - QPointF(80 * scale, 160 * scale));
    p.scale(scale, scale);
    paintMole(p, pose, mood);
    p.restore();
}

void paintRingLines(QPainter& p, QPointF centre, qreal radius)
{
    p.setPen(outlinePen(7.0));
    for (int side : { -1, 1 }) {
        for (int k = 0; k < 3; ++k) {
            // -90 degrees is straight up, so the three lines on either side lean 38, 60 and 82
            // degrees away from it.
            const qreal a = qDegreesToRadians(-90.0 + side * (38.0 + k * 22.0));
            const QPointF dir(std::cos(a), std::sin(a));
            p.drawLine(centre + dir * radius * 1.45, centre + dir * radius * 1.75);
        }
    }
}

void paintConfetti(QPainter& p)
{
    const QColor colours[] = { QColor(0xF4, 0x43, 0x36), QColor(0x21, 0x96, 0xF3), QColor(0xFF, 0xEB, 0x3B),
        QColor(0x4C, 0xAF, 0x50), menuOrange, QColor(0xE0, 0x6C, 0xF0) };
    for (quint32 i = 0; i < 90; ++i) {
        // Three neighbouring jitter indices per piece give x, y and turn. A skipped piece still
        // uses up its numbers, so changing the clear area does not move the others.
        const qreal x = 60 + jitter(i * 3) * (boardWidth - 120);
        const qreal y = 24 + jitter(i * 3 + 1) * (contentBottom - 60);
        // Keep the ribbon text and the board clear; confetti lives around them.
        if (x > 250 && x < 1030 && y > 90)
            continue;
        // Without the save and restore, the moves and turns of successive pieces would add up.
        p.save();
        p.translate(x, y);
        p.rotate(jitter(i * 3 + 2) * 180);
        paintShape(p, roundRect(QRectF(-15, -8, 30, 16), 5), colours[i % 6], 3.0, 3.5);
        p.restore();
    }
}

QImage paintGameOver()
{
    QImage image = blankCanvas(boardWidth, boardHeight);
    QPainter p(&image);
    prepare(p);
    paintPanel(p);
    paintRibbon(p, QColor(0xE5, 0x53, 0x3D), QStringLiteral("시간 초과!"));
    paintMoleAt(p, { 520, 508 }, 1.55, MolePose::front, MoleMood::dizzy);
    Props::paintAlarmClock(p, { 790, 390 }, 82, QColor(0xE8, 0x4F, 0x43));
    paintRingLines(p, { 790, 390 }, 82);
    Props::paintTwinkle(p, { 420, 268 }, 14, QColor(0xFF, 0xC8, 0x3D));
    Props::paintTwinkle(p, { 640, 262 }, 10, QColor(0xFF, 0xC8, 0x3D));
    return image;
}

QImage paintSuccess()
{
    QImage image = blankCanvas(boardWidth, boardHeight);
    QPainter p(&image);
    prepare(p);
    // Comes first so that the panel and ribbon cover any pieces they overlap.
    paintConfetti(p);
    paintPanel(p);
    paintRibbon(p, QColor(0x4C, 0xAF, 0x50), QStringLiteral("성공!"));
    // Uses the same ground line and scale as the other board, so the mole keeps its size and
    // height between them.
    paintMoleAt(p, { 640, 508 }, 1.55, MolePose::jump, MoleMood::happy);
    Props::paintStar(p, { 420, 380 }, 58, gold, 5.0);
    Props::paintStar(p, { 860, 380 }, 58, gold, 5.0);
    Props::paintStar(p, { 470, 470 }, 28, gold, 4.0);
    Props::paintStar(p, { 810, 470 }, 28, gold, 4.0);
    Props::paintTwinkle(p, { 350, 280 }, 14, QColor(0xFF, 0xC8, 0x3D));
    Props::paintTwinkle(p, { 930, 280 }, 12, QColor(0xFF, 0xC8, 0x3D));
    return image;
}

} // namespace

void addResultBoards(PictureList& out)
{
    // The game draws the boards at 4/3 of their pixel size: 720 becomes 960, and 1280 becomes
    // 1706.7, rounded up.
    const QSize drawn(1707, 960);
    out.push_back({ QStringLiteral("game_over.png"), paintGameOver(), drawn });
    out.push_back({ QStringLiteral("game_success.png"), paintSuccess(), drawn });
}
