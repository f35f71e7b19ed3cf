#pragma once

#include "engine/position_component.h"

// Small labelled icons for the mole's two numbers: a downward arrow with "깊이" over the depth,
// a bolt with "힘" over the power. They sit in the free strip above the numbers (which start
// at y 50 of the view), left-aligned with them, and move nothing.
class HeadsUpLabels : public PositionComponent {
public:
    static constexpr float depthX = 700.0f;
    static constexpr float powerX = 1600.0f;
    static constexpr float top = 4.0f;
    static constexpr float iconSide = 42.0f;
    static constexpr int hudPriority = 5;

    HeadsUpLabels();

protected:
    void onLoad() override;

private:
    void addLabel(float x, const QString& iconName, const QString& word);
};
