#include "mole.h"
#include "picture.h"
#include "props.h"
#include "scenery.h"
#include "style.h"

#include <array>

using namespace Style;
using namespace Scenery;

namespace {

constexpr int width = 1920;
constexpr int height = 4257;
constexpr qreal grassLine = 420;

// Earth layers from the topsoil down; each gets darker, so depth reads at a
// glance while the player digs.
struct Layer {
    qreal top;
    QColor colour;
};
const std::array<Layer, 6> layers { { { 460, topsoil },
    { 1060, QColor(0x9A, 0x66, 0x40) },
    { 1720, QColor(0x7F, 0x52, 0x36) },
    { 2420, earthDeep },
    { 3120, QColor(0x43, 0x2B, 0x1D) },
    { 3780, earthBottom } } };

// The game centres this picture on the mole, so the heads-up numbers (the top
// 180 px of the view) always lie over rows 1923 to 2103 once the camera has
// caught up; a jump or a fall shifts that by up to a couple of hundred rows.
// The band keeps plain earth there, so every number reads at a glance.
constexpr qreal calmBandTop = 1760;
constexpr qreal calmBandBottom = 2260;

bool isInCalmBand(qreal y)
{
    return y > calmBandTop && y < calmBandBottom;
}

QColor layerColourAt(qreal y)
{
    QColor colour = layers.front().colour;
    for (const Layer& layer : layers) {
        if (y >= layer.top)
            colour = layer.colour;
    }
    return colour;
}

void paintSkyAndSurface(QPainter& p)
{
    paintVerticalGradient(p, QRectF(0, 0, width, grassLine + 40), skyTop, skyBottom);
    paintSun(p, { 1770, 120 }, 62);
    Props::paintCloud(p, { 250, 150 }, 300, 4.0);
    Props::paintCloud(p, { 1560, 250 }, 240, 4.0);
    Props::paintCloud(p, { 420, 320 }, 160, 4.0);
    const QColor hill = mix(grass, skyBottom, 0.45);
    paintShape(p, ellipse({ 160, grassLine + 40 }, 360, 150), hill, 0, 4.0);
    paintShape(p, ellipse({ 1800, grassLine + 50 }, 420, 170), hill, 0, 4.0);
}

// Drawn after the earth so that it covers the tops of the roots and the bases
// of the tufts and flowers planted in it.
void paintGrassBand(QPainter& p)
{
    const QPainterPath band = wavyGround(grassLine, height, width, 8, 520, 0.3)
                                  .subtracted(wavyGround(layers[0].top, height + 40, width, 16, 700, 0));
    paintShape(p, band, grass, 0, 4.0);
}

void paintLayers(QPainter& p)
{
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const QPainterPath ground = wavyGround(layers[i].top, height + 20, width, 16, 700 + i * 90, i * 1.7);
        p.fillPath(ground, layers[i].colour);
        p.strokePath(ground, outlinePen(5.0, mix(outline, layers[i].colour, 0.35)));
        // A lighter lip under each boundary, like the top of a new stratum.
        p.strokePath(ground.translated(0, 9), QPen(mix(layers[i].colour, Qt::white, 0.1), 8));
    }
}

// Small pebbles on both sides, spread evenly by a fixed hash so every run
// draws them in the same places. None lies in the calm band.
void paintPebbles(QPainter& p)
{
    for (quint32 i = 0; i < 150; ++i) {
        const qreal y = 520 + jitter(i * 4) * (height - 560);
        if (isInCalmBand(y))
            continue;
        const qreal side = jitter(i * 4 + 1) * 440 + 20;
        const qreal x = (i % 2 == 0) ? side : width - side;
        const qreal size = 9 + jitter(i * 4 + 2) * 13;
        const QColor tone = mix(layerColourAt(y), Qt::white, 0.18);
        paintStone(p, { x, y }, size, tone, jitter(i * 4 + 3) * 60 - 30);
    }
}

void paintPlanted(QPainter& p)
{
    paintRoot(p, { 120, grassLine + 30 }, 240, 14, 26);
    paintRoot(p, { 330, grassLine + 34 }, 170, 11, -18);
    paintRoot(p, { 1570, grassLine + 30 }, 260, 14, -24);
    paintRoot(p, { 1810, grassLine + 32 }, 180, 11, 20);
    for (const qreal x : { 60.0, 270.0, 440.0, 1480.0, 1700.0, 1880.0 })
        paintGrassTuft(p, { x, grassLine + 16 }, 20);
    paintFlower(p, { 190, grassLine + 14 }, 18, QColor(0xFF, 0x8F, 0xB1));
    paintFlower(p, { 380, grassLine + 16 }, 15, Qt::white);
    paintFlower(p, { 1630, grassLine + 14 }, 17, QColor(0xFF, 0xD8, 0x4D));
    paintFlower(p, { 1860, grassLine + 16 }, 15, QColor(0xB3, 0x88, 0xFF));
}

void paintSurfaceDetails(QPainter& p)
{
    paintWorm(p, { 250, 800 }, 46);
    paintStone(p, { 90, 960 }, 44, QColor(0xA8, 0x9A, 0x8E), 8);
    paintStone(p, { 1720, 760 }, 38, QColor(0xA8, 0x9A, 0x8E), -10);
    QPainterPath tunnel;
    tunnel.moveTo(-40, 640);
    tunnel.cubicTo(140, 600, 260, 720, 400, 660);
    paintTunnel(p, tunnel, 70, topsoil);
    paintMushroom(p, { 300, 705 }, 22);
    paintBone(p, { 1600, 950 }, 90, 24);
}

void paintMiddleDepths(QPainter& p)
{
    paintBone(p, { 210, 1230 }, 96, -18);
    paintStone(p, { 390, 1420 }, 50, QColor(0x8E, 0x82, 0x7A), 12);
    paintFossilFish(p, { 190, 1570 }, 130, -10);
    QPainterPath rightTunnel;
    rightTunnel.moveTo(1960, 1240);
    rightTunnel.cubicTo(1800, 1200, 1700, 1320, 1560, 1300);
    paintTunnel(p, rightTunnel, 74, layers[1].colour);
    paintMushroom(p, { 1610, 1330 }, 20);
    paintAmmonite(p, { 1720, 1560 }, 62);

    // Rows 1760 to 2260 stay plain: the calm band under the heads-up numbers.
    paintAmmonite(p, { 120, 2330 }, 52);
    paintCrystalCluster(p, { 1800, 2380 }, 84, QColor(0x4F, 0xC3, 0xF7));
}

// A burrow with a resting mole: the home the player digs away from. It lies
// below the calm band, beside the field, where the player sees it while digging.
void paintBurrow(QPainter& p)
{
    const QColor earth = layers[3].colour;
    QPainterPath leftTunnel;
    leftTunnel.moveTo(-40, 2560);
    leftTunnel.cubicTo(100, 2520, 160, 2620, 260, 2620);
    paintTunnel(p, leftTunnel, 80, earth);
    const QPainterPath chamber = ellipse({ 300, 2620 }, 120, 80);
    p.strokePath(chamber, QPen(mix(earth, Qt::white, 0.12), 18));
    paintShape(p, chamber, mix(earth, outline, 0.55), 0, 4.0);
    p.fillPath(ellipse({ 300, 2682 }, 100, 16), mix(earth, outline, 0.35));
    p.save();
    p.translate(300 - 80 * 0.8, 2692 - 160 * 0.8);
    p.scale(0.8, 0.8);
    paintMole(p, MolePose::front);
    p.restore();
    paintLantern(p, { 390, 2560 }, 6, 34);
}

void paintDeepDepths(QPainter& p)
{
    paintCrystalCluster(p, { 150, 2850 }, 100, QColor(0xB3, 0x88, 0xFF));
    paintBone(p, { 360, 2960 }, 110, 30);
    paintFossilFish(p, { 1650, 2530 }, 150, 14);
    QPainterPath tunnel;
    tunnel.moveTo(1960, 2680);
    tunnel.cubicTo(1780, 2640, 1640, 2760, 1480, 2700);
    paintTunnel(p, tunnel, 84, layers[3].colour);
    paintLantern(p, { 1640, 2680 }, 6, 38);
    paintAmmonite(p, { 1790, 2980 }, 72);

    paintFossilFish(p, { 230, 3330 }, 180, -18);
    paintCrystalCluster(p, { 380, 3650 }, 90, QColor(0x64, 0xFF, 0xDA));
    paintCrystalCluster(p, { 1700, 3300 }, 110, QColor(0xFF, 0x80, 0xAB));
    QPainterPath lowTunnel;
    lowTunnel.moveTo(1470, 3560);
    lowTunnel.cubicTo(1620, 3500, 1760, 3620, 1960, 3560);
    paintTunnel(p, lowTunnel, 84, layers[4].colour);
    paintLantern(p, { 1760, 3545 }, 6, 38);

    paintCrystalCluster(p, { 200, 4090 }, 150, QColor(0x7C, 0x4D, 0xFF));
    paintCrystalCluster(p, { 1740, 4060 }, 160, QColor(0x40, 0xC4, 0xFF));
    paintCrystalCluster(p, { 1520, 4180 }, 70, QColor(0xFF, 0x80, 0xAB));
    paintAmmonite(p, { 420, 3900 }, 60);
    paintBone(p, { 1860, 3860 }, 90, -35);
}

} // namespace

void addGameBackground(PictureList& out)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(earthBottom);
    QPainter p(&image);
    prepare(p);
    paintSkyAndSurface(p);
    paintLayers(p);
    paintPebbles(p);
    paintPlanted(p);
    paintGrassBand(p);
    paintSurfaceDetails(p);
    paintMiddleDepths(p);
    paintBurrow(p);
    paintDeepDepths(p);
    p.end();
    out.push_back({ QStringLiteral("game_background.png"), image, QSize(width, height) });
}
