#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

class GameUnderX;
class XServer;

// Plays the real game in its window the way a person does: it reads the screen to see which
// page shows and clicks and presses keys through xdotool. Screen points are those of the
// 1920 x 1080 screen: the game pane is 1560 wide and shows the 1920 x 1050 view scaled by
// 0.8125 from y = 113.4375; buttons are read on both sides of their label.
class WindowPlayer {
public:
    WindowPlayer(XServer& x, GameUnderX& game)
        : m_x(x)
        , m_game(game) { }

    static constexpr int gameClockSeconds = 60;
    static constexpr int keyDelayMs = 200;
    // The game's clock: 60 s from the game screen's first frame, and nothing adds to it while
    // no key is pressed.
    static const QPoint popupButtonCentre;
    static const QPoint panePoint;
    // The field below the view's top banner.
    static const QRect fieldArea;

    // The screen now, also saved under that name in the benchmark's shots folder unless empty.
    QImage shot(const QString& name);
    bool menuShowing();
    // The clock's banner changes within half a second.
    bool clockRunning();
    // The result popup's button shows and the banner stands still for a second.
    bool popupShowing();

    bool waitForMenu(QString* error);
    // Clicks the menu's start button and waits for the clock to run.
    bool startGame(QString* error);
    // A whole game from the menu back to the menu: arrows for most of the clock's minute, then
    // the result popup and its button.
    bool playWholeGame(QString* error);

private:
    XServer& m_x;
    GameUnderX& m_game;
};

// Checks the condition every half second until it holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, int timeoutSeconds);
// The arrows a player presses: mostly down, sometimes sideways, now and then up; a fixed seed.
QStringList arrowKeys(int count);
// Pixels of an area that differ by more than a few levels in some channel; -1 without a shot.
int changedPixels(const QImage& a, const QImage& b, QRect area);
