#include "components/paint_text_component.h"

#include "engine/game.h"
#include "engine/pixmap_drawing.h"

PaintTextComponent::PaintTextComponent(Vector2 position, TextStyle textStyle)
    : PositionComponent(position)
    , textStyle(std::move(textStyle))
    , textLayout(text, this->textStyle)
{
    setSize({ float(textLayout.size().width()), float(textLayout.size().height()) });
}

void PaintTextComponent::render(QPainter& painter)
{
    // The laid-out text and its shadow are one cached picture; drawing it at the component's
    // opacity scales every pixel of it, alpha included, exactly as compositing an offscreen layer
    // modulated by that opacity would, so text and shadow always fade together.
    const QRectF target = textLayout.pictureRect().translated(position().toPointF());
    const QRectF clip = game() ? game()->deviceClip() : QRectF();
    drawScaledPixmap(painter, target, opacity(), clip,
        [this](QSize pixels) -> const QPixmap& { return textLayout.pixmapAt(pixels); });
}
