/*
 * Decides which page of the game shows purely from screen shots: two button points must be orange,
 * and the clock's banner must change or stand still between two shots. The menu, clock and popup
 * checks feed waitUntil, which repeats them against a deadline. A whole game chains them: menu,
 * start click, keys, popup, popup click, menu again. A step that times out sets the error text,
 * saves a shot and ends the chain.
 */
#include "window_player.h"

#include "game_under_x.h"
#include "monotonic.h"
#include "x_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QThread>
#include <random>

namespace {

const QPoint startButtonLeft { 620, 784 };
const QPoint startButtonRight { 940, 784 };
const QPoint startButtonCentre { 780, 784 };
const QPoint popupButtonLeft { 620, 796 };
const QPoint popupButtonRight { 940, 796 };
// The view's top banner, where the clock counts down.
const QRect bannerArea { 0, 114, 1560, 140 };
// Time boxes add to the clock while a player digs, so a game may run past its minute.
constexpr int popupTimeoutSeconds = 120;

QString shotsFolder()
{
    // QImage::save does not create missing folders, so the folder is made before its path is
    // handed out.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-shots");
    QDir().mkpath(folder);
    return QDir(folder).absolutePath();
}

bool isOrange(const QImage& shot, QPoint at)
{
    const QColor colour = shot.pixelColor(at);
    return colour.red() >= 230 && colour.green() >= 140 && colour.green() <= 200 && colour.blue() <= 110;
}

// Both sides of the label must be orange, so one stray orange spot is not taken for a button. A
// null shot counts as no button, and the waiting loops simply try again.
bool buttonShown(const QImage& shot, QPoint left, QPoint right)
{
    return !shot.isNull() && isOrange(shot, left) && isOrange(shot, right);
}

}

const QPoint WindowPlayer::popupButtonCentre { 780, 796 };
const QPoint WindowPlayer::panePoint { 1450, 950 };
const QRect WindowPlayer::fieldArea { 0, 260, 1560, 800 };

int changedPixels(const QImage& a, const QImage& b, QRect area)
{
    // The -1 fails both callers' tests, more than 50 and exactly 0, so a missing shot reads
    // neither as a running clock nor as a still banner.
    if (a.isNull() || b.isNull())
        return -1;
    int changed = 0;
    // QRect's bottom and right are inclusive: bannerArea covers rows 114 to 253 and columns 0 to
    // 1559. The area must lie inside both images.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            changed += std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 || std::abs(qBlue(p) - qBlue(q)) > 8;
        }
    }
    return changed;
}

bool waitUntil(const std::function<bool()>& condition, int timeoutSeconds)
{
    const std::int64_t deadline = monotonicNanoseconds() + std::int64_t(timeoutSeconds) * 1'000'000'000;
    // The condition is tried before the time is checked, so it runs at least once. The deadline
    // does not interrupt it: a slow condition and the last sleep can stretch the wait past the
    // timeout.
    while (!condition()) {
        if (monotonicNanoseconds() > deadline)
            return false;
        QThread::msleep(500);
    }
    return true;
}

QStringList arrowKeys(int count)
{
    std::mt19937_64 generator(7);
    QStringList keys;
    for (int index = 0; index < count; ++index) {
        // Of the rolls 0 to 99, 94 and up give Up (6%), 82 to 93 Right (12%), 70 to 81 Left (12%)
        // and the rest Down (70%).
        const int roll = std::uniform_int_distribution<int>(0, 99)(generator);
        keys.append(roll >= 94 ? QStringLiteral("Up")
                : roll >= 82   ? QStringLiteral("Right")
                : roll >= 70   ? QStringLiteral("Left")
                               : QStringLiteral("Down"));
    }
    return keys;
}

QImage WindowPlayer::shot(const QString& name)
{
    const QImage image = m_x.screenshot();
    if (!name.isEmpty())
        image.save(shotsFolder() + QLatin1Char('/') + name);
    return image;
}

bool WindowPlayer::menuShowing()
{
    return buttonShown(shot({}), startButtonLeft, startButtonRight);
}

bool WindowPlayer::clockRunning()
{
    const QImage before = shot({});
    QThread::msleep(500);
    return changedPixels(before, shot({}), bannerArea) > 50;
}

bool WindowPlayer::popupShowing()
{
    const QImage before = shot({});
    QThread::msleep(1000);
    const QImage after = shot({});
    return buttonShown(after, popupButtonLeft, popupButtonRight) && changedPixels(before, after, bannerArea) == 0;
}

bool WindowPlayer::waitForMenu(QString* error)
{
    if (waitUntil([this] { return menuShowing(); }, 30))
        return true;
    *error = QStringLiteral("the main menu did not show (see player-menu.png)");
    shot(QStringLiteral("player-menu.png"));
    return false;
}

bool WindowPlayer::startGame(QString* error)
{
    m_game.click(startButtonCentre);
    // The menu is tested first because it needs one shot, while the clock test sleeps half a
    // second.
    if (!waitUntil([this] { return !menuShowing() && clockRunning(); }, 20)) {
        *error = QStringLiteral("the start button did not start a game (see player-start.png)");
        shot(QStringLiteral("player-start.png"));
        return false;
    }
    return true;
}

bool WindowPlayer::playWholeGame(QString* error)
{
    if (!startGame(error))
        return false;
    m_game.click(panePoint);
    // Keys for most of the minute; the clock then runs out on its own.
    const int keySeconds = gameClockSeconds - 10;
    // With 50 seconds of keys at 200 ms each this makes 250 presses; the wait below allows 60
    // seconds.
    QProcess* player = m_game.pressKeys(arrowKeys(keySeconds * 1000 / keyDelayMs), keyDelayMs);
    player->waitForFinished((keySeconds + 10) * 1000);
    if (!waitUntil([this] { return popupShowing(); }, popupTimeoutSeconds)) {
        *error = QStringLiteral("no result popup showed after a game (see player-popup.png)");
        shot(QStringLiteral("player-popup.png"));
        return false;
    }
    m_game.click(popupButtonCentre);
    // waitForMenu takes its first shot at once, so the click gets time to act. Both buttons are
    // read at the same x and only 12 pixels apart in y.
    QThread::msleep(1500);
    return waitForMenu(error);
}
