#pragma once

#include "engine/position_component.h"

#include <memory>
#include <optional>
#include <vector>

// The best results so far, on a small plaque under the main menu's title: the fastest time to
// depth 100 beside a clock, the greatest depth beside a downward arrow. A record not set yet
// shows a dash.
class RecordBoard : public PositionComponent {
public:
    static constexpr Vector2 plaqueSize { 820.0f, 92.0f };

    RecordBoard(std::optional<double> fastestSeconds, std::optional<int> greatestDepth);

    // The two texts as shown, for instance "최단 시간 41.2초" and "최고 깊이 57".
    static QString fastestText(std::optional<double> seconds);
    static QString depthText(std::optional<int> depth);

protected:
    void onLoad() override;
    void render(QPainter& painter) override;
    QRectF paintBounds() const override { return QRectF(0, 0, size().x, size().y); }

private:
    // Appends an icon and its text to the row from x on; returns where the text ends.
    float addItem(std::vector<std::unique_ptr<PositionComponent>>& row, float x, const QString& iconName,
        const QString& text) const;

    std::optional<double> m_fastestSeconds;
    std::optional<int> m_greatestDepth;
};
