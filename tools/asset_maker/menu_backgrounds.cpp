/*
 * Paints the two full-screen menu scenes, the title and the main page, on a soil-coloured canvas.
 * Both are built from back to front: sky, hills and earth, then sun, clouds, roots and flowers,
 * then the grass band, then tunnels and the things in them. Later layers hide the loose ends of
 * earlier ones, so the order of the calls is part of the drawing. The helpers that move the
 * painter restore it before they return.
 */
#include "mole.h"
#include "picture.h"
#include "props.h"
#include "scenery.h"
#include "style.h"

using namespace Style;
using namespace Scenery;

namespace {

// The scenes use fixed coordinates made for this size, so changing it does not rescale them.
constexpr int width = 1920;
constexpr int height = 1080;
const QColor midEarth(0x9A, 0x66, 0x40);

QImage opaqueCanvas()
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(topsoil);
    return image;
}

// topLeft is the corner of the unturned square. Moving the origin to the centre makes the block
// turn in place: a 96 pixel block at (1600, 760) turns about (1648, 808).
void paintBlockAt(QPainter& p, int level, QPointF topLeft, qreal size, qreal turn = 0)
{
    p.save();
    p.translate(topLeft + QPointF(size / 2, size / 2));
    p.rotate(turn);
    p.drawImage(QRectF(-size / 2, -size / 2, size, size), drawBlockTile(level));
    p.restore();
}

void paintMoleAt(QPainter& p, QPointF feet, qreal scale, MolePose pose)
{
    p.save();
    // The mole's box is 160 units square, so its bottom centre is (80, 160). Feet at (760, 990)
    // with scale 0.62 put the box's corner at (710.4, 890.8). The move comes before the scaling,
    // so it is in canvas pixels.
    p.translate(feet - QPointF(80 * scale, 160 * scale));
    p.scale(scale, scale);
    paintMole(p, pose);
    p.restore();
}

// Sky, hills and a grass line at the given height, with the earth below it.
void paintLandscape(QPainter& p, qreal grassLine, qreal deepLine)
{
    paintVerticalGradient(p, QRectF(0, 0, width, grassLine + 40), skyTop, skyBottom);
    const QColor hill = mix(grass, skyBottom, 0.45);
    paintShape(p, ellipse({ 180, grassLine + 30 }, 420, 150), hill, 0, 4.0);
    paintShape(p, ellipse({ 1760, grassLine + 40 }, 460, 170), hill, 0, 4.0);
    const QPainterPath ground = wavyGround(grassLine + 40, height + 20, width, 12, 800, 0.4);
    p.fillPath(ground, topsoil);
    const QPainterPath deep = wavyGround(deepLine, height + 20, width, 14, 900, 2.0);
    p.fillPath(deep, midEarth);
    p.strokePath(deep, outlinePen(5.0, mix(outline, midEarth, 0.35)));
    // A lighter seam below the edge. Shifted 9 and 8 wide, it covers 5 to 13 pixels down, clear of
    // the outline, which reaches 2.5.
    p.strokePath(deep.translated(0, 9), QPen(mix(midEarth, Qt::white, 0.1), 8));
}

void paintGrass(QPainter& p, qreal grassLine)
{
    // The cut-away shape repeats the ground values used in paintLandscape, so the grass ends
    // exactly where the soil starts; change both together. It also reaches 20 pixels deeper than
    // the first shape, so no strip remains at the bottom.
    const QPainterPath band = wavyGround(grassLine, height + 20, width, 8, 600, 0.9)
                                  .subtracted(wavyGround(grassLine + 40, height + 40, width, 12, 800, 0.4));
    paintShape(p, band, grass, 0, 4.0);
}

// A dirt mound on the grass; with a mole the mole seems to pop out of it.
void paintMound(QPainter& p, QPointF base, qreal size, bool withMole)
{
    if (withMole) {
        p.save();
        QPainterPath above;
        // Cuts the mole at the height of the mound's flat top. For size 120 the feet are 36 below
        // the base and the cut is 18 above it, so the lowest 54 pixels are hidden.
        above.addRect(QRectF(0, 0, width, base.y() - size * 0.15));
        p.setClipPath(above);
        paintMoleAt(p, base + QPointF(0, size * 0.3), size / 110.0, MolePose::front);
        p.restore();
    }
    // Painted after the mole, so the mound's outline covers the straight cut.
    QPainterPath mound;
    mound.moveTo(base + QPointF(-size * 1.1, 6));
    mound.cubicTo(base + QPointF(-size * 0.9, -size * 0.5), base + QPointF(-size * 0.5, -size * 0.2),
        base + QPointF(-size * 0.45, -size * 0.15));
    mound.lineTo(base + QPointF(size * 0.45, -size * 0.15));
    mound.cubicTo(base + QPointF(size * 0.5, -size * 0.2), base + QPointF(size * 0.9, -size * 0.5),
        base + QPointF(size * 1.1, 6));
    mound.closeSubpath();
    paintShape(p, mound, mix(topsoil, Qt::white, 0.1), 8.0, 4.0);
}

void paintFlowers(QPainter& p, qreal grassLine, std::initializer_list<qreal> xs)
{
    int i = 0;
    const QColor petals[] = { QColor(0xFF, 0x8F, 0xB1), Qt::white, QColor(0xFF, 0xD8, 0x4D), QColor(0xB3, 0x88, 0xFF) };
    // Petal colours repeat after four flowers, and the first, third, fifth and so on also get a
    // tuft 40 pixels to the right.
    for (qreal x : xs) {
        if (i % 2 == 0)
            paintGrassTuft(p, { x + 40, grassLine + 14 }, 20);
        paintFlower(p, { x, grassLine + 12 }, 17, petals[i % 4]);
        ++i;
    }
}

QImage paintTitle()
{
    constexpr qreal grassLine = 690;
    QImage image = opaqueCanvas();
    QPainter p(&image);
    prepare(p);
    paintLandscape(p, grassLine, 900);
    paintSun(p, { 1720, 150 }, 78);
    Props::paintCloud(p, { 250, 160 }, 340, 4.0);
    Props::paintCloud(p, { 1650, 430 }, 250, 4.0);
    Props::paintCloud(p, { 330, 520 }, 190, 4.0);
    paintRoot(p, { 820, grassLine + 30 }, 150, 12, 20);
    paintRoot(p, { 1160, grassLine + 30 }, 120, 10, -16);
    paintFlowers(p, grassLine, { 120, 620, 760, 1060, 1240, 1860 });
    // Has to follow the roots and flowers, because the band covers the parts of them that reach
    // below the grass line.
    paintGrass(p, grassLine);

    // Both ends come up at y 720, under x 380 and x 1540, where the two mounds painted later cover
    // them.
    QPainterPath tunnel;
    tunnel.moveTo(380, 720);
    tunnel.cubicTo(420, 880, 560, 960, 760, 950);
    tunnel.cubicTo(1000, 940, 1200, 980, 1360, 900);
    tunnel.cubicTo(1480, 840, 1540, 780, 1540, 720);
    paintTunnel(p, tunnel, 84, topsoil);
    paintLantern(p, { 1010, 918 }, 4, 36);
    paintMoleAt(p, { 760, 990 }, 0.62, MolePose::left);
    paintMound(p, { 380, grassLine + 8 }, 120, true);
    paintMound(p, { 1540, grassLine + 8 }, 90, false);

    paintStone(p, { 160, 880 }, 50, QColor(0xA8, 0x9A, 0x8E), 6);
    paintBone(p, { 220, 1010 }, 100, -20);
    paintFossilFish(p, { 1740, 990 }, 140, 12);
    paintBlockAt(p, 2, { 1600, 760 }, 96, -8);
    paintBlockAt(p, 5, { 1760, 780 }, 96, 6);
    paintCrystalCluster(p, { 560, 1075 }, 60, QColor(0x4F, 0xC3, 0xF7));
    paintCrystalCluster(p, { 1300, 1075 }, 70, QColor(0xFF, 0x80, 0xAB));
    return image;
}

// The menu keeps a calm strip of sky for its title (around y 240) and a dug
// chamber for its start button (540x150 centred at y 840).
QImage paintMainPage()
{
    constexpr qreal grassLine = 520;
    QImage image = opaqueCanvas();
    QPainter p(&image);
    prepare(p);
    paintLandscape(p, grassLine, 700);
    paintSun(p, { 170, 130 }, 64);
    Props::paintCloud(p, { 1700, 160 }, 320, 4.0);
    Props::paintCloud(p, { 260, 400 }, 220, 4.0);
    Props::paintCloud(p, { 1480, 420 }, 170, 4.0);
    paintRoot(p, { 300, grassLine + 30 }, 170, 12, 22);
    paintRoot(p, { 1620, grassLine + 30 }, 190, 12, -20);
    paintFlowers(p, grassLine, { 90, 520, 700, 1250, 1420, 1840 });
    paintGrass(p, grassLine);

    QPainterPath tunnel;
    tunnel.moveTo(-40, 640);
    tunnel.cubicTo(200, 620, 300, 780, 520, 830);
    // A second moveTo starts a separate passage in the same path. The outer ends lie off the
    // canvas, and the inner ends at x 520 and 1400 lie inside the chamber, which is painted over
    // them.
    tunnel.moveTo(1400, 830);
    tunnel.cubicTo(1620, 780, 1700, 640, 1960, 660);
    paintTunnel(p, tunnel, 84, topsoil);
    const QPainterPath chamber = ellipse({ 960, 845 }, 470, 140);
    // Half of this 18 pixel line falls inside the chamber and is painted over, leaving a rim about
    // 9 pixels wide.
    p.strokePath(chamber, QPen(mix(midEarth, Qt::white, 0.12), 18));
    paintShape(p, chamber, mix(midEarth, outline, 0.5), 0, 5.0);
    p.fillPath(ellipse({ 960, 955 }, 400, 22), mix(midEarth, outline, 0.3));
    // At this scale the mole's box spans x 516 to 644, left of a 540 wide button centred at x 960,
    // which starts at 690.
    paintMoleAt(p, { 580, 960 }, 0.8, MolePose::right);
    paintLantern(p, { 1350, 720 }, 20, 38);

    paintStone(p, { 120, 960 }, 54, QColor(0xA8, 0x9A, 0x8E), -6);
    paintAmmonite(p, { 340, 1000 }, 50);
    paintBlockAt(p, 1, { 1620, 880 }, 110, -6);
    paintBlockAt(p, 3, { 1740, 900 }, 110, 8);
    // Comes last so that its lower edge overlaps the two blocks beneath and the three read as a
    // pile.
    paintBlockAt(p, 4, { 1680, 790 }, 110, 2);
    return image;
}

} // namespace

void addMenuBackgrounds(PictureList& out)
{
    out.push_back({ QStringLiteral("title.png"), paintTitle(), QSize(width, height) });
    out.push_back({ QStringLiteral("main_page_background.png"), paintMainPage(), QSize(width, height) });
}
