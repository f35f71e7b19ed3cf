/*
 * Paints the five block tiles of the game, one for each level, and appends them to a picture list
 * under their file names. drawBlockTile pairs a level with a rim colour and a pattern function,
 * and paintBlock draws what the tiles have in common around that pattern. A pattern gets the
 * painter already clipped to the face, together with the muted face colour, so it may paint over
 * the whole canvas and leave its pen and brush changed. Later strokes cover earlier ones, so the
 * order of drawing is part of the look.
 */
#include "picture.h"
#include "props.h"
#include "style.h"

#include <QtMath>

#include <algorithm>
#include <array>
#include <functional>

using namespace Style;

namespace {

// The canvas size in pixels. The frame and the pattern shapes use fixed coordinates made for 160,
// so changing this alone does not scale the picture.
constexpr int tileSize = 160;
// Centred on the canvas, since 18 + 124 + 18 = 160. The tile's edge lies at 4, which leaves a rim
// 14 pixels wide.
const QRectF faceRect(18, 18, 124, 124);

// The face is the rim colour with some of its saturation taken out, so the
// bright rim (matching the hit-point bar) stays the loudest part of the tile.
QColor faceColour(const QColor& hue)
{
    // For the red tile, saturation falls from about 0.78 to 0.48 and brightness from 0.96 to 0.82;
    // the hue stays the same.
    QColor c = hue.toHsv();
    return QColor::fromHsvF(c.hsvHueF(), c.hsvSaturationF() * 0.62f, c.valueF() * 0.86f);
}

QPen thinLine(qreal width = 2.5)
{
    return outlinePen(width, mix(outline, Qt::transparent, 0.15));
}

void paintPebbles(QPainter& p, const QColor& face)
{
    struct Pebble {
        qreal x, y, rx, ry;
        bool light;
    };
    // Centre, radii and shade in canvas coordinates. The pebbles near the corners reach past the
    // face and are cut off by its clip.
    const std::array<Pebble, 9> pebbles { { { 44, 42, 17, 13, true }, { 96, 36, 13, 11, false },
        { 124, 68, 12, 15, true }, { 70, 76, 19, 15, false },
        { 34, 92, 13, 12, false }, { 108, 110, 18, 14, true },
        { 58, 124, 14, 11, true }, { 138, 128, 10, 9, false },
        { 24, 136, 9, 8, true } } };
    for (const Pebble& b : pebbles) {
        const QColor fill = b.light ? mix(face, Qt::white, 0.28) : mix(face, outline, 0.18);
        paintShape(p, ellipse({ b.x, b.y }, b.rx, b.ry), fill, 3.5, 2.5);
    }
}

// Band k runs between wavy boundary k and k + 1; each boundary has its own
// phase so neighbouring bands share the same edge.
QPainterPath waveBand(int k)
{
    // Boundaries lie 27 apart and swing by at most 5 either way, so neighbours stay at least 17
    // apart and never cross.
    const auto wave = [](qreal x, int boundary) {
        return 4 + boundary * 27 + 5.0 * std::sin(x / 21.0 + boundary * 1.3);
    };
    QPainterPath band;
    band.moveTo(0, wave(0, k));
    for (int x = 4; x <= tileSize; x += 4)
        band.lineTo(x, wave(x, k));
    // The lower edge runs back from right to left, so the outline goes round the band instead of
    // crossing itself. The step of 4 divides 160 evenly, which lets both edges end exactly at the
    // canvas side.
    for (int x = tileSize; x >= 0; x -= 4)
        band.lineTo(x, wave(x, k + 1));
    band.closeSubpath();
    return band;
}

void paintStrata(QPainter& p, const QColor& face)
{
    const std::array<QColor, 3> tones { mix(face, Qt::white, 0.22), face, mix(face, outline, 0.2) };
    // Six bands cover the face without a background fill: the top boundary is at 9 or higher up,
    // the last one at 161 or lower, and the face spans 18 to 142.
    for (int k = 0; k < 6; ++k) {
        p.setPen(thinLine());
        p.setBrush(tones[k % 3]);
        p.drawPath(waveBand(k));
    }
}

void paintStripes(QPainter& p, const QColor& face)
{
    const QColor light = mix(face, Qt::white, 0.34);
    p.fillRect(QRectF(0, 0, tileSize, tileSize), mix(face, outline, 0.12));
    p.setPen(thinLine(2.2));
    p.setBrush(light);
    // The top edge starts at -160, because each stripe moves right by a full tile on its way down
    // and the lower left corner would otherwise stay bare. Stripes and gaps are both 20 wide.
    for (int k = -8; k < 10; k += 2) {
        const qreal s = k * 20.0;
        QPainterPath stripe;
        stripe.moveTo(s, 0);
        stripe.lineTo(s + 20, 0);
        stripe.lineTo(s + 20 + tileSize, tileSize);
        stripe.lineTo(s + tileSize, tileSize);
        stripe.closeSubpath();
        p.drawPath(stripe);
    }
}

void paintBricks(QPainter& p, const QColor& face)
{
    // This fill remains visible as the mortar between the bricks.
    p.fillRect(QRectF(0, 0, tileSize, tileSize), mix(face, outline, 0.45));
    for (int row = 0; row < 5; ++row) {
        const qreal y = 14 + row * 27;
        // The two starts differ by 32, half the brick spacing of 64, so the joints of neighbouring
        // rows do not line up.
        const qreal offset = (row % 2 == 0) ? -20 : 12;
        for (qreal x = offset; x < tileSize; x += 64) {
            const QColor tone = mix(face, Qt::white, ((row + int(x)) % 3) * 0.08);
            paintShape(p, roundRect(QRectF(x + 2, y + 2, 60, 23), 5), tone, 3.5, 2.2);
        }
    }
    QPainterPath crack;
    crack.moveTo(52, 18);
    crack.lineTo(66, 48);
    crack.lineTo(56, 70);
    crack.lineTo(78, 96);
    crack.lineTo(70, 120);
    // Each branch starts on a point of the main crack, here (66, 48), so the strokes join.
    crack.moveTo(66, 48);
    crack.lineTo(92, 58);
    crack.moveTo(78, 96);
    crack.lineTo(104, 104);
    crack.lineTo(118, 128);
    p.strokePath(crack, outlinePen(3.2));
}

// Draws one crystal standing on base, with half as half its width and tilt in degrees, positive
// leaning right.
void paintCrystal(QPainter& p, QPointF base, qreal height, qreal half, qreal tilt, const QColor& hue)
{
    p.save();
    // Moving before rotating makes the crystal turn about its own foot, not about the canvas
    // corner.
    p.translate(base);
    p.rotate(tilt);
    const QPointF tip(0, -height);
    const QPointF leftTop(-half, -height * 0.68), rightTop(half, -height * 0.68);
    const QPointF leftBase(-half, 0), rightBase(half, 0), mid(0, -height * 0.72), midBase(0, 4);
    const QPolygonF leftFace { leftBase, leftTop, mid, midBase };
    const QPolygonF rightFace { midBase, mid, rightTop, rightBase };
    const QPolygonF leftCap { leftTop, tip, mid };
    const QPolygonF rightCap { mid, tip, rightTop };
    p.setPen(outlinePen(2.0));
    // The left facets are lighter than the right ones, as if lit from the left.
    p.setBrush(hue);
    p.drawPolygon(leftFace);
    p.setBrush(mix(hue, outline, 0.3));
    p.drawPolygon(rightFace);
    p.setBrush(mix(hue, Qt::white, 0.55));
    p.drawPolygon(leftCap);
    p.setBrush(mix(hue, Qt::white, 0.2));
    p.drawPolygon(rightCap);
    QPainterPath whole;
    whole.addPolygon(QPolygonF { leftBase, leftTop, tip, rightTop, rightBase, midBase });
    // addPolygon leaves the outline open, so the last edge at the foot needs this to be stroked.
    whole.closeSubpath();
    p.strokePath(whole, outlinePen(3.0));
    p.restore();
}

void paintCrystals(QPainter& p, const QColor& face, const QColor& hue)
{
    p.fillRect(QRectF(0, 0, tileSize, tileSize), mix(face, outline, 0.35));
    paintShape(p, ellipse({ 80, 150 }, 70, 22), mix(face, outline, 0.15), 3, 2.5);
    paintCrystal(p, { 52, 138 }, 58, 13, -24, hue);
    paintCrystal(p, { 112, 136 }, 54, 12, 22, hue);
    // The tall middle crystal comes after its two large neighbours and overlaps them; the small
    // ones go on top.
    paintCrystal(p, { 82, 140 }, 92, 17, 0, hue);
    paintCrystal(p, { 30, 146 }, 30, 9, -48, hue);
    paintCrystal(p, { 132, 146 }, 28, 8, 50, hue);
    Props::paintTwinkle(p, { 40, 44 }, 11, QColor(255, 235, 225));
    Props::paintTwinkle(p, { 122, 56 }, 8, QColor(255, 235, 225));
}

QImage paintBlock(const QColor& hue, const std::function<void(QPainter&, const QColor&)>& pattern)
{
    QImage image = blankCanvas(tileSize, tileSize);
    QPainter p(&image);
    prepare(p);
    const QPainterPath tile = roundRect(QRectF(4, 4, 152, 152), 22);
    paintShape(p, tile, hue, 9.0, 0);
    const QPainterPath face = roundRect(faceRect, 14);
    const QColor body = faceColour(hue);
    p.save();
    // Keeps the pattern off the rim. The restore below lifts the clip before the outlines, which
    // would otherwise lose their outer half.
    p.setClipPath(face);
    p.fillPath(face, body);
    pattern(p, body);
    // A soft inner shadow under the rim gives the face a little depth.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3B, 0x24, 0x18, 70));
    // Taking away a copy moved by (5, 5) leaves a strip along the top and left edges only.
    p.drawPath(face.subtracted(face.translated(5, 5)));
    p.restore();
    p.strokePath(face, outlinePen(3.0));
    p.strokePath(tile, outlinePen(4.5));
    // A glint on the rim's top-left corner.
    p.setPen(QPen(QColor(255, 255, 255, 200), 3.5, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so this
    // runs from 100 to 170 degrees.
    p.drawArc(QRectF(11, 11, 34, 34), 100 * 16, 70 * 16);
    return image;
}

} // namespace

QImage drawBlockTile(int level)
{
    using Pattern = std::function<void(QPainter&, const QColor&)>;
    // Named because it serves twice, as the rim colour and, captured below, as the full-strength
    // crystal colour that the pattern signature has no room for.
    const QColor red(0xF4, 0x43, 0x36);
    const std::array<std::pair<QColor, Pattern>, 5> blocks { {
        { QColor(0x21, 0x96, 0xF3), paintPebbles },
        { QColor(0x4C, 0xAF, 0x50), paintStrata },
        { QColor(0xFF, 0xEB, 0x3B), paintStripes },
        { QColor(0xFF, 0x98, 0x00), paintBricks },
        { red, [red](QPainter& p, const QColor& face) { paintCrystals(p, face, red); } },
    } };
    // Levels outside the range get the nearest tile: 0 gives the first and 9 the fifth, so at()
    // cannot throw.
    const auto& block = blocks.at(std::size_t(std::clamp(level, 1, 5) - 1));
    return paintBlock(block.first, block.second);
}

void addBlocks(PictureList& out)
{
    // The count must match the table in drawBlockTile; a sixth level would only repeat the red
    // tile under a new name.
    for (int level = 1; level <= 5; ++level) {
        out.push_back({ QStringLiteral("game_block%1.png").arg(level), drawBlockTile(level),
            QSize(tileSize, tileSize) });
    }
}
