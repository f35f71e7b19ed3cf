#pragma once

#include "engine/position_component.h"

#include <optional>

class GuITimerComponent;

// The clock's warning in the last ten seconds: the clock's digits turn red, a red glow behind
// them pulses once a second, brightest as each second begins, and a tick sounds with it. It lies on the heads-up
// layer just under the clock display and covers nothing: the glow is drawn behind the digits.
class ClockAlarm : public PositionComponent {
public:
    static constexpr double warningSeconds = 10.0;
    static constexpr int hudPriority = 4;

    // The display it colours; owned by the heads-up layer, and taken off it by the game screen
    // together with this alarm.
    explicit ClockAlarm(GuITimerComponent* display);

    // Follows the clock: called once a frame with the time left while the game runs.
    void show(double leftTime);
    // The game is over: the digits keep their colour, the glow goes out.
    void stop();

    bool isWarning() const { return m_warning; }
    // How bright the glow is now, from 0 to 1.
    double glow() const { return m_glow; }

protected:
    void render(QPainter& painter) override;
    QRectF paintBounds() const override;

private:
    void setGlow(double glow);
    void setWarning(bool warning);

    GuITimerComponent* m_display;
    bool m_warning = false;
    double m_glow = 0.0;
    // Seconds begun of the last ten at the last frame; none above ten seconds.
    std::optional<int> m_secondsBegun;
};
