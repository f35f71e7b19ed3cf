#include "game/chip_burst.h"

#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>

namespace {

constexpr double gravity = 2200.0;
// Chips keep their full colour for this long, then fade out by the end of the burst.
constexpr double solidSeconds = 0.2;
// Where a chip can get to in its short life, around the burst's centre; drawing is skipped
// while all of it lies out of view.
const QRectF flightBounds(-260.0, -300.0, 520.0, 520.0);

// A repeatable value in [0, 1) for a seed and an index.
double hashUnit(unsigned seed, unsigned index)
{
    unsigned x = seed * 747796405u + index * 2891336453u + 1u;
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return double(x) / 4294967296.0;
}

// A chip picture turned in steps of a sixteenth of a turn, each made once at the size it is
// drawn at on the device. A chip's spin then costs a choice of copy, not a transformed blit.
constexpr int turnSteps = 16;

struct TurnedChips {
    std::array<QPixmap, turnSteps> frames;
};

const TurnedChips& turnedChips(const Sprite& sprite, int pixels)
{
    static std::map<std::pair<QString, int>, TurnedChips> made;
    const auto key = std::make_pair(sprite.name(), pixels);
    if (const auto found = made.find(key); found != made.end())
        return found->second;
    TurnedChips& chips = made[key];
    const QImage upright = sprite.image().scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Room for the picture's diagonal, whatever the turn.
    const int box = int(std::ceil(pixels * std::numbers::sqrt2));
    for (int step = 0; step < turnSteps; ++step) {
        QImage frame(box, box, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(box / 2.0, box / 2.0);
        painter.rotate(360.0 * step / turnSteps);
        painter.drawImage(QPointF(-pixels / 2.0, -pixels / 2.0), upright);
        painter.end();
        chips.frames[size_t(step)] = QPixmap::fromImage(std::move(frame));
    }
    return chips;
}

}

ChipBurst::ChipBurst(Vector2 centre, BlockType kind, unsigned seed)
    : PositionComponent(centre)
    , m_kind(kind)
    , m_sprite(Images::instance().load(chipImageName(kind)))
{
    setRenderBounds(flightBounds);
    for (unsigned index = 0; index < unsigned(chipCount); ++index) {
        // Spread over the upper half circle, one sector per chip, jittered within it.
        const double sector = std::numbers::pi / chipCount;
        const double heading = std::numbers::pi + sector * (index + 0.2 + 0.6 * hashUnit(seed, index * 4));
        const double speed = 320.0 + 320.0 * hashUnit(seed, index * 4 + 1);
        Chip& chip = m_chips[index];
        chip.position = QPointF(std::cos(heading), std::sin(heading)) * 30.0;
        chip.velocity = QPointF(std::cos(heading), std::sin(heading)) * speed;
        chip.angle = 360.0 * hashUnit(seed, index * 4 + 2);
        chip.spin = (hashUnit(seed, index * 4 + 3) - 0.5) * 1400.0;
    }
}

QString ChipBurst::chipImageName(BlockType kind)
{
    switch (kind) {
    case BlockType::item1:
        return QStringLiteral("chip_item1.png");
    case BlockType::item2:
        return QStringLiteral("chip_item2.png");
    default:
        return QStringLiteral("chip_block%1.png").arg(std::clamp(blockTypeIndex(kind), 0, 4) + 1);
    }
}

void ChipBurst::update(double dt)
{
    m_age += dt;
    if (m_age >= lifetime) {
        // Drawn as nothing from here on: this frame repaints where the last chips were, before
        // a repaint of something nearby makes the burst forget where that was.
        markChanged();
        removeFromParent();
        return;
    }
    for (Chip& chip : m_chips) {
        chip.velocity.ry() += gravity * dt;
        chip.position += chip.velocity * dt;
        chip.angle += chip.spin * dt;
    }
    // The chips move every frame within the burst's fixed bounds.
    markChanged();
}

QRectF ChipBurst::paintBounds() const
{
    if (m_age >= lifetime)
        return {};
    // A turned chip stays inside the circle through its corners.
    const double reach = chipSide * std::numbers::sqrt2 / 2.0;
    QRectF bounds;
    for (const Chip& chip : m_chips)
        bounds |= QRectF(chip.position - QPointF(reach, reach), QSizeF(2.0 * reach, 2.0 * reach));
    return bounds;
}

void ChipBurst::render(QPainter& painter)
{
    if (!m_sprite || m_sprite->isNull() || m_age >= lifetime)
        return;
    const double fade = std::clamp((lifetime - m_age) / (lifetime - solidSeconds), 0.0, 1.0);
    // Each chip is a plain blit of a copy turned and sized for the device beforehand; a frame
    // neither scales nor turns a picture.
    const qreal scale = painter.deviceTransform().m11();
    const int pixels = std::max(1, int(std::lround(chipSide * scale)));
    const TurnedChips& turned = turnedChips(*m_sprite, pixels);
    const qreal side = qreal(turned.frames[0].width()) / scale;
    painter.save();
    painter.setOpacity(painter.opacity() * fade);
    for (const Chip& chip : m_chips) {
        const double turns = chip.angle / 360.0;
        const int step = int(std::lround((turns - std::floor(turns)) * turnSteps)) % turnSteps;
        painter.drawPixmap(QRectF(chip.position - QPointF(side, side) / 2.0, QSizeF(side, side)),
            turned.frames[size_t(step)], QRectF(turned.frames[size_t(step)].rect()));
    }
    painter.restore();
}
