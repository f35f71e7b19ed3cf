#include "picture.h"
#include "props.h"
#include "style.h"

#include <QFontMetricsF>

#include <array>

using namespace Style;

namespace {

const QColor powerBlue(0x2F, 0x6F, 0xF0);
const QColor clockRed(0xE8, 0x4F, 0x43);

// The depth label's icon: a chunky arrow pointing down into a patch of earth.
QImage paintDepthIcon()
{
    QImage image = blankCanvas(64, 64);
    QPainter p(&image);
    prepare(p);
    paintShape(p, ellipse({ 32, 55 }, 26, 7), topsoil, 0, 3.0);
    QPainterPath arrow;
    arrow.moveTo(24, 5);
    arrow.lineTo(40, 5);
    arrow.lineTo(40, 27);
    arrow.lineTo(52, 27);
    arrow.lineTo(32, 51);
    arrow.lineTo(12, 27);
    arrow.lineTo(24, 27);
    arrow.closeSubpath();
    paintShape(p, arrow, menuOrange, 4.0, 3.5);
    return image;
}

// The power label's icon and the power bonus's: the power box's bolt on its dark blue disc.
QImage paintPowerIcon()
{
    QImage image = blankCanvas(64, 64);
    QPainter p(&image);
    prepare(p);
    paintShape(p, circle({ 32, 32 }, 28), powerBlue, 4.0, 3.5);
    Props::paintBolt(p, { 32, 33 }, 44, 3.0);
    return image;
}

// The time bonus's icon: a small alarm clock like the one on the clock banner.
QImage paintClockIcon()
{
    QImage image = blankCanvas(64, 64);
    QPainter p(&image);
    prepare(p);
    Props::paintAlarmClock(p, { 32, 35 }, 21, clockRed);
    return image;
}

// The sound switch: a cream disc with a speaker, sound waves when on, a cross when off.
QImage paintSoundIcon(bool on)
{
    QImage image = blankCanvas(120, 120);
    QPainter p(&image);
    prepare(p);
    p.fillPath(circle({ 60, 64 }, 52), QColor(0x3B, 0x24, 0x18, 80));
    paintShape(p, circle({ 60, 58 }, 52), cream, 6.0, 4.5);
    QPainterPath speaker;
    speaker.moveTo(26, 46);
    speaker.lineTo(42, 46);
    speaker.lineTo(60, 30);
    speaker.lineTo(60, 86);
    speaker.lineTo(42, 70);
    speaker.lineTo(26, 70);
    speaker.closeSubpath();
    paintShape(p, speaker, menuOrange, 4.0, 4.0);
    if (on) {
        p.setBrush(Qt::NoBrush);
        for (const qreal radius : { 14.0, 26.0 }) {
            const QRectF box(62 - radius, 58 - radius, 2 * radius, 2 * radius);
            QPainterPath wave;
            wave.arcMoveTo(box, -45);
            wave.arcTo(box, -45, 90);
            p.strokePath(wave, QPen(outline, 11, Qt::SolidLine, Qt::RoundCap));
            p.strokePath(wave, QPen(menuOrange, 5, Qt::SolidLine, Qt::RoundCap));
        }
    } else {
        for (const auto& [from, to] : { std::pair { QPointF(70, 46), QPointF(92, 70) },
                 std::pair { QPointF(92, 46), QPointF(70, 70) } }) {
            p.setPen(QPen(outline, 12, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(from, to);
            p.setPen(QPen(QColor(0xE5, 0x53, 0x3D), 6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(from, to);
        }
    }
    return image;
}

// A chip thrown by a breaking block: a small shard in the block's rim colour with its
// highlight and outline, so it reads as a piece of that block.
QImage paintChip(const QColor& hue)
{
    QImage image = blankCanvas(40, 40);
    QPainter p(&image);
    prepare(p);
    // Drawn on a 32 px grid, made at 40 px: the game shows chips at up to 34 px.
    p.scale(1.25, 1.25);
    QPainterPath shard;
    shard.moveTo(10, 4);
    shard.lineTo(25, 7);
    shard.lineTo(29, 20);
    shard.lineTo(17, 29);
    shard.lineTo(4, 19);
    shard.closeSubpath();
    paintShape(p, shard, hue, 3.0, 3.0);
    return image;
}

// One key cap with an arrow on it, pointing at that angle (0 is up, clockwise).
void paintArrowKey(QPainter& p, QPointF centre, qreal turn)
{
    const QRectF cap(centre.x() - 30, centre.y() - 30, 60, 60);
    p.fillPath(roundRect(cap.translated(0, 6), 12), mix(cream, outline, 0.45));
    paintShape(p, roundRect(cap, 12), cream, 4.0, 3.5);
    p.save();
    p.translate(centre);
    p.rotate(turn);
    QPainterPath arrow;
    arrow.moveTo(0, -18);
    arrow.lineTo(15, 2);
    arrow.lineTo(6, 2);
    arrow.lineTo(6, 17);
    arrow.lineTo(-6, 17);
    arrow.lineTo(-6, 2);
    arrow.lineTo(-15, 2);
    arrow.closeSubpath();
    paintShape(p, arrow, menuOrange, 0, 3.0);
    p.restore();
}

// A line of the controls panel, starting just right of the key caps.
void paintHintLine(QPainter& p, qreal y, const QString& text)
{
    const QFont font = gameFont(36);
    const qreal width = QFontMetricsF(font).horizontalAdvance(text);
    paintBoldText(p, centredText(text, font, QPointF(196 + width / 2, y)), cream, 4.0, 2.0);
}

// The controls, shown beside the field at the start of the first game: which key digs,
// which steps and which jumps.
QImage paintControlsHint()
{
    QImage image = blankCanvas(420, 340);
    QPainter p(&image);
    prepare(p);
    const QRectF board(8, 8, 404, 320);
    p.fillPath(roundRect(board.translated(0, 8), 28), QColor(0x3B, 0x24, 0x18, 90));
    paintShape(p, roundRect(board, 28), mix(earthDeep, outline, 0.25), 0, 5.0);
    p.strokePath(roundRect(board.adjusted(10, 10, -10, -10), 20),
        QPen(QColor(255, 246, 224, 70), 3, Qt::DashLine, Qt::RoundCap));
    paintArrowKey(p, { 62, 72 }, -90);
    paintArrowKey(p, { 132, 72 }, 90);
    paintHintLine(p, 74, QStringLiteral("파고 걷기"));
    paintArrowKey(p, { 97, 166 }, 180);
    paintHintLine(p, 168, QStringLiteral("아래로 파기"));
    paintArrowKey(p, { 97, 260 }, 0);
    paintHintLine(p, 262, QStringLiteral("점프"));
    return image;
}

struct ChipColour {
    const char* fileName;
    QColor hue;
};

// The rim colours of the blocks and boxes, in the order of the game's block kinds.
const std::array<ChipColour, 7> chipColours { { { "chip_block1.png", QColor(0x21, 0x96, 0xF3) },
    { "chip_block2.png", QColor(0x4C, 0xAF, 0x50) },
    { "chip_block3.png", QColor(0xFF, 0xEB, 0x3B) },
    { "chip_block4.png", QColor(0xFF, 0x98, 0x00) },
    { "chip_block5.png", QColor(0xF4, 0x43, 0x36) },
    { "chip_item1.png", gold },
    { "chip_item2.png", powerBlue } } };

} // namespace

void addFeedback(PictureList& out)
{
    out.push_back({ QStringLiteral("icon_depth.png"), paintDepthIcon(), QSize(48, 48) });
    out.push_back({ QStringLiteral("icon_power.png"), paintPowerIcon(), QSize(48, 48) });
    out.push_back({ QStringLiteral("icon_clock.png"), paintClockIcon(), QSize(56, 56) });
    out.push_back({ QStringLiteral("sound_on.png"), paintSoundIcon(true), QSize(110, 110) });
    out.push_back({ QStringLiteral("sound_off.png"), paintSoundIcon(false), QSize(110, 110) });
    out.push_back({ QStringLiteral("controls_hint.png"), paintControlsHint(), QSize(420, 340) });
    for (const ChipColour& chip : chipColours)
        out.push_back({ QString::fromLatin1(chip.fileName), paintChip(chip.hue), QSize(34, 34) });
}
