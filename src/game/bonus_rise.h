#pragma once

#include "engine/position_component.h"

#include <QColor>
#include <QString>

class SpriteComponent;
class TextComponent;

// The bonus of a broken item box, rising from it and fading: "+10" beside a small clock for
// the time box, "+1" beside a bolt for the power box, in the game font. It removes itself
// when it has faded.
class BonusRise : public PositionComponent {
public:
    static constexpr double lifetime = 0.9;
    static constexpr double riseDistance = 150.0;

    // Starts centred on that point of the parent.
    BonusRise(Vector2 start, QString text, QString iconName, QColor color);

    const QString& text() const { return m_text; }
    const QString& iconName() const { return m_iconName; }
    double age() const { return m_age; }

protected:
    void onLoad() override;
    void update(double dt) override;

private:
    void place();

    Vector2 m_start;
    QString m_text;
    QString m_iconName;
    QColor m_color;
    double m_age = 0.0;
    // Children of this component, made on load.
    SpriteComponent* m_icon = nullptr;
    TextComponent* m_label = nullptr;
};
