/*
 * Draws a plaque and lays two icon-and-text pairs on it as one centred row. The records come in
 * through the constructor and become text once, in onLoad, so showing a newer record takes a new
 * board. addItem builds each pair from a given x and hands back where its text ends, which places
 * the next pair and finally tells how far to shift the row.
 */
#include "game/record_board.h"

#include "engine/images.h"
#include "engine/sprite_component.h"
#include "engine/text_component.h"
#include "functions/game_function.h"
#include "game/plaque.h"

#include <QPainter>
#include <QPainterPath>
#include <vector>

namespace {

constexpr float iconSide = 56.0f;
constexpr float iconGap = 12.0f;
constexpr float itemGap = 56.0f;
constexpr double textSize = 44.0;
const QColor plaqueFill(0x5A, 0x3A, 0x26, 225);
const QColor plaqueEdge(0x3B, 0x24, 0x18);
const QColor plaqueStitch(0xFF, 0xF6, 0xE0, 90);

}

RecordBoard::RecordBoard(std::optional<double> fastestSeconds, std::optional<int> greatestDepth)
    : PositionComponent({}, plaqueSize, Anchor::center)
    , m_fastestSeconds(fastestSeconds)
    , m_greatestDepth(greatestDepth)
{
}

QString RecordBoard::fastestText(std::optional<double> seconds)
{
    // The test is for a value being present, not for it being non-zero: a time of 0 shows as 0.0,
    // not as a dash.
    const QString figure = seconds ? QString::number(*seconds, 'f', 1) + QStringLiteral("초") : QStringLiteral("-");
    return QStringLiteral("최단 시간 ") + figure;
}

QString RecordBoard::depthText(std::optional<int> depth)
{
    return QStringLiteral("최고 깊이 ") + (depth ? QString::number(*depth) : QStringLiteral("-"));
}

void RecordBoard::onLoad()
{
    // The row is laid out from x 0, then centred on the plaque before it joins the board.
    std::vector<std::unique_ptr<PositionComponent>> row;
    float x = addItem(row, 0.0f, QStringLiteral("icon_clock.png"), fastestText(m_fastestSeconds));
    x = addItem(row, x + itemGap, QStringLiteral("icon_depth.png"), depthText(m_greatestDepth));
    // The row began at 0, so x is now its whole width: a row ending at 700 on the 820-wide plaque
    // moves right by 60. A row wider than the plaque gets a negative shift and sticks out equally
    // on both sides.
    const float shift = (size().x - x) / 2.0f;
    for (auto& item : row) {
        item->setX(item->position().x + shift);
        addChild(std::move(item));
    }
}

float RecordBoard::addItem(std::vector<std::unique_ptr<PositionComponent>>& row, float x, const QString& iconName,
    const QString& text) const
{
    const float middle = size().y / 2.0f;
    row.push_back(std::make_unique<SpriteComponent>(Images::instance().load(iconName),
        Vector2 { x, middle - iconSide / 2.0f }, Vector2 { iconSide, iconSide }));
    auto label = std::make_unique<TextComponent>(text,
        GameFunction::instance().getTextStyle(GameColors::white, textSize), Vector2 { x + iconSide + iconGap, middle },
        Vector2 { 0.0f, 0.5f });
    // The label is anchored at its left edge, so x plus width is its right edge. This needs the
    // text measured at construction, before the label has a parent.
    const float end = label->position().x + label->size().x;
    row.push_back(std::move(label));
    return end;
}

void RecordBoard::render(QPainter& painter)
{
    paintPlaque(painter, { size().x, size().y }, plaqueFill, plaqueEdge);
    // A dashed seam inside the edge, as on the controls panel.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const float radius = size().y / 2.0f;
    QPainterPath seam;
    // On the 92-high board the seam is 72 high and its radius 38, which Qt caps at 36, so its ends
    // are half circles.
    seam.addRoundedRect(QRectF(10, 10, size().x - 20, size().y - 20), radius - 8, radius - 8);
    painter.strokePath(seam, QPen(plaqueStitch, 2.5, Qt::DashLine, Qt::RoundCap));
    painter.restore();
}
