#pragma once

#include "engine/position_component.h"
#include "engine/text_picture.h"

// One text, laid out left to right in one style; the component takes the text's size.
class TextComponent : public PositionComponent {
public:
    TextComponent(QString text, TextStyle style, Vector2 position = {}, Vector2 anchor = Anchor::topLeft);

    const QString& text() const { return m_picture.text(); }
    const TextStyle& style() const { return m_picture.style(); }
    QRectF paintBounds() const override { return m_picture.pictureRect(); }

protected:
    void render(QPainter& painter) override;

private:
    TextPicture m_picture;
};
