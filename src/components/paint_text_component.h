#pragma once

#include "engine/position_component.h"
#include "engine/text_picture.h"

#include <QString>

// The game's title text "터닉스 게임" at an opacity that fade effects drive; text and shadow fade
// together. It draws itself offset by its own position: its text's top-left corner lies at
// position + topLeft() in the parent's coordinates.
class PaintTextComponent : public PositionComponent {
public:
    PaintTextComponent(Vector2 position, TextStyle textStyle);

    const QString text = QStringLiteral("터닉스 게임");
    const TextStyle textStyle;
    // text in textStyle, laid out once; its size is the component's size.
    const TextPicture textLayout;

    QRectF paintBounds() const override { return textLayout.pictureRect().translated(position().toPointF()); }

protected:
    void render(QPainter& painter) override;
};
