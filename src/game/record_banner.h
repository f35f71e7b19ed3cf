#pragma once

#include "engine/position_component.h"

#include <QString>

class TextComponent;

// The line under the result popup that says a record has just fallen ("신기록! 최고 깊이 57"),
// in gold on a dark plaque so that it reads over whatever blocks lie behind it.
class RecordBanner : public PositionComponent {
public:
    // Centred on that point of the heads-up layer.
    RecordBanner(Vector2 centre, QString line);

    const QString& line() const { return m_line; }

protected:
    void onLoad() override;
    void render(QPainter& painter) override;
    QRectF paintBounds() const override { return QRectF(0, 0, size().x, size().y); }

private:
    QString m_line;
};
