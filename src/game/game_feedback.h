#pragma once

#include "platform/records.h"

#include <QString>

class ClockAlarm;
class ControlsHint;
class GuITimerComponent;
class HeadsUpLabels;
class RecordBanner;

// What one game adds around its rules for the player's eyes and ears: the labels beside the
// mole's numbers, the controls in the first game of the run, the clock's warning in the last
// ten seconds; and it follows the game for the records (time played, deepest row reached),
// hands the result to the records when the game ends, and says "신기록!" under the result
// popup when a record has just fallen. The game screen owns it and calls it from its own
// steps; it subscribes to nothing. Everything it puts on the heads-up layer is owned by that
// layer and taken off again by takeDown().
class GameFeedback {
public:
    // Where the record line sits: in the band under the result popup's button, which the popup
    // leaves free (its button ends at y 910 of the 1050-high view).
    static constexpr float bannerY = 985.0f;
    static constexpr int bannerPriority = 11;

    GameFeedback() = default;
    GameFeedback(const GameFeedback&) = delete;
    GameFeedback& operator=(const GameFeedback&) = delete;

    // The game screen has loaded; the clock display is the one it shows the time on.
    void gameStarted(GuITimerComponent* timeDisplay);
    // Once a frame while the clock runs: dt already taken off the clock, the mole's depth.
    void frame(double dt, double leftTime, double depth);
    enum class Ending { timeOut,
        reachedBottom };

    // The game has ended. Only the first call counts.
    void gameEnded(Ending ending);
    // Takes everything it put on the heads-up layer off again.
    void takeDown();

    // What the record line says for that news, or an empty text when nothing fell.
    static QString recordLine(const Records::News& news, const Records& records);

    // The items on the heads-up layer, while they are there.
    const ClockAlarm* clockAlarm() const { return m_alarm; }
    const HeadsUpLabels* labels() const { return m_labels; }
    const ControlsHint* controlsHint() const { return m_hint; }
    const RecordBanner* recordBanner() const { return m_banner; }

private:
    void showRecordLine(const QString& line);

    double m_playedSeconds = 0.0;
    double m_deepest = 0.0;
    bool m_ended = false;
    ClockAlarm* m_alarm = nullptr;
    HeadsUpLabels* m_labels = nullptr;
    ControlsHint* m_hint = nullptr;
    RecordBanner* m_banner = nullptr;
};
