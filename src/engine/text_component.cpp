/*
 * Draws a text from its cached picture, over a rectangle that includes the shadows' margins.
 */
#include "engine/text_component.h"

#include "engine/game.h"
#include "engine/pixmap_drawing.h"

TextComponent::TextComponent(QString text, TextStyle style, Vector2 position, Vector2 anchor)
    : PositionComponent(position, {}, anchor)
    , m_picture(std::move(text), std::move(style))
{
    // The size leaves the margins out, so shadows shift neither the anchor nor the hit area.
    setSize({ float(m_picture.size().width()), float(m_picture.size().height()) });
}

void TextComponent::render(QPainter& painter)
{
    const QRectF clip = game() ? game()->deviceClip() : QRectF();
    drawScaledPixmap(painter, m_picture.pictureRect(), opacity(), clip,
        [this](QSize pixels) -> const QPixmap& { return m_picture.pixmapAt(pixels); });
}
