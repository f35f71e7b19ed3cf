#include "game/record_banner.h"

#include "engine/text_component.h"
#include "functions/game_function.h"
#include "game/plaque.h"

namespace {

const QColor recordGold(0xFF, 0xC8, 0x3D);
const QColor plaqueFill(0x3B, 0x24, 0x18, 215);
const QColor plaqueEdge(0xFF, 0xC8, 0x3D, 200);
constexpr double textSize = 60.0;
constexpr float paddingX = 44.0f;
constexpr float paddingY = 10.0f;

}

RecordBanner::RecordBanner(Vector2 centre, QString line)
    : PositionComponent(centre, {}, Anchor::center)
    , m_line(std::move(line))
{
    // The plaque takes the text's size; the text is laid out here already, so the banner has
    // its size before it joins the heads-up layer.
    const TextComponent probe(m_line, GameFunction::instance().getTextStyle(recordGold, textSize));
    setSize({ probe.size().x + 2 * paddingX, probe.size().y + 2 * paddingY });
}

void RecordBanner::onLoad()
{
    add(std::make_unique<TextComponent>(m_line, GameFunction::instance().getTextStyle(recordGold, textSize),
        Vector2 { size().x / 2.0f, size().y / 2.0f }, Anchor::center));
}

void RecordBanner::render(QPainter& painter)
{
    paintPlaque(painter, { size().x, size().y }, plaqueFill, plaqueEdge);
}
