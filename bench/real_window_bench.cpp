#include "real_window_bench.h"

#include "bench_report.h"
#include "game_under_x.h"
#include "monotonic.h"
#include "stats.h"
#include "x_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <functional>
#include <random>

namespace {

constexpr int launchRuns = 7;
constexpr int measureSeconds = 10;
// The game's clock: 60 s from the game screen's first frame, and nothing adds to it while no key
// is pressed.
constexpr int gameClockSeconds = 60;
constexpr int keyDelayMs = 200;

// Screen points of the 1920 x 1080 screen. The game pane is 1560 wide and shows the 1920 x 1050
// view scaled by 0.8125 from y = 113.4375. Buttons are read on both sides of their label.
const QPoint startButtonLeft { 620, 784 };
const QPoint startButtonRight { 940, 784 };
const QPoint startButtonCentre { 780, 784 };
const QPoint popupButtonLeft { 620, 796 };
const QPoint popupButtonRight { 940, 796 };
const QPoint popupButtonCentre { 780, 796 };
const QPoint panePoint { 1450, 950 };
// The view's top banner, where the clock counts down, and the field below it.
const QRect bannerArea { 0, 114, 1560, 140 };
const QRect fieldArea { 0, 260, 1560, 800 };

QString shotsFolder()
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-shots");
    QDir().mkpath(folder);
    return QDir(folder).absolutePath();
}

bool isOrange(const QImage& shot, QPoint at)
{
    const QColor colour = shot.pixelColor(at);
    return colour.red() >= 230 && colour.green() >= 140 && colour.green() <= 200 && colour.blue() <= 110;
}

bool buttonShown(const QImage& shot, QPoint left, QPoint right)
{
    return !shot.isNull() && isOrange(shot, left) && isOrange(shot, right);
}

// Pixels of an area that differ by more than a few levels in some channel.
int changedPixels(const QImage& a, const QImage& b, QRect area)
{
    if (a.isNull() || b.isNull())
        return -1;
    int changed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            changed += std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 || std::abs(qBlue(p) - qBlue(q)) > 8;
        }
    }
    return changed;
}

// Checks the condition every half second until it holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, int timeoutSeconds)
{
    const std::int64_t deadline = monotonicNanoseconds() + std::int64_t(timeoutSeconds) * 1'000'000'000;
    while (!condition()) {
        if (monotonicNanoseconds() > deadline)
            return false;
        QThread::msleep(500);
    }
    return true;
}

// The arrows a player presses: mostly down, sometimes sideways, now and then up.
QStringList arrowKeys(int count)
{
    std::mt19937_64 generator(7);
    QStringList keys;
    for (int index = 0; index < count; ++index) {
        const int roll = std::uniform_int_distribution<int>(0, 99)(generator);
        keys.append(roll >= 94 ? QStringLiteral("Up")
                : roll >= 82   ? QStringLiteral("Right")
                : roll >= 70   ? QStringLiteral("Left")
                               : QStringLiteral("Down"));
    }
    return keys;
}

struct CpuFigures {
    double gamePct = -1.0;
    double xvfbPct = -1.0;
    double sliceMedianPct = -1.0;
    double sliceMaxPct = -1.0;
};

CpuFigures measureCpu(const GameUnderX& game, qint64 xvfbPid)
{
    std::vector<double> slices;
    const std::int64_t start = monotonicNanoseconds();
    const double gameStart = processCpuSeconds(game.pid());
    const double xvfbStart = processCpuSeconds(xvfbPid);
    double previous = gameStart;
    for (int second = 1; second <= measureSeconds; ++second) {
        const std::int64_t wake = start + std::int64_t(second) * 1'000'000'000;
        const std::int64_t left = wake - monotonicNanoseconds();
        if (left > 0)
            QThread::usleep(unsigned(left / 1000));
        const double now = processCpuSeconds(game.pid());
        slices.push_back((now - previous) * 100.0);
        previous = now;
    }
    const double wall = double(monotonicNanoseconds() - start) / 1e9;
    CpuFigures figures;
    figures.gamePct = (previous - gameStart) / wall * 100.0;
    figures.xvfbPct = (processCpuSeconds(xvfbPid) - xvfbStart) / wall * 100.0;
    figures.sliceMedianPct = Stats::median(slices);
    figures.sliceMaxPct = Stats::maximum(slices);
    return figures;
}

class CpuRun {
public:
    CpuRun(XServer& x, GameUnderX& game)
        : m_x(x)
        , m_game(game) { }

    bool run(QString* error);

    CpuFigures menu;
    CpuFigures popup;
    CpuFigures dig;
    int dugPixels = 0;

private:
    QImage shot(const QString& name)
    {
        const QImage image = m_x.screenshot();
        if (!name.isEmpty())
            image.save(shotsFolder() + QLatin1Char('/') + name);
        return image;
    }
    bool menuShowing() { return buttonShown(shot({}), startButtonLeft, startButtonRight); }
    bool clockRunning()
    {
        const QImage before = shot({});
        QThread::msleep(500);
        return changedPixels(before, shot({}), bannerArea) > 50;
    }
    bool popupShowing()
    {
        const QImage before = shot({});
        QThread::msleep(1000);
        const QImage after = shot({});
        return buttonShown(after, popupButtonLeft, popupButtonRight) && changedPixels(before, after, bannerArea) == 0;
    }
    bool startGame(QString* error);

    XServer& m_x;
    GameUnderX& m_game;
};

bool CpuRun::startGame(QString* error)
{
    m_game.click(startButtonCentre);
    if (!waitUntil([this] { return !menuShowing() && clockRunning(); }, 20)) {
        *error = QStringLiteral("the start button did not start a game (see cpu-start.png)");
        shot(QStringLiteral("cpu-start.png"));
        return false;
    }
    return true;
}

bool CpuRun::run(QString* error)
{
    if (!waitUntil([this] { return menuShowing(); }, 30)) {
        *error = QStringLiteral("the main menu did not show (see cpu-menu.png)");
        shot(QStringLiteral("cpu-menu.png"));
        return false;
    }
    QThread::sleep(1);
    menu = measureCpu(m_game, m_x.pid());
    shot(QStringLiteral("cpu-menu.png"));

    if (!startGame(error))
        return false;
    // No key is pressed, so the clock runs out after its minute and the game-over popup shows.
    QThread::sleep(gameClockSeconds);
    if (!waitUntil([this] { return popupShowing(); }, 30)) {
        *error = QStringLiteral("no result popup showed after the clock's minute (see cpu-popup.png)");
        shot(QStringLiteral("cpu-popup.png"));
        return false;
    }
    popup = measureCpu(m_game, m_x.pid());
    shot(QStringLiteral("cpu-popup.png"));

    // The popup's button leads back to the menu, whose start button starts the game to dig in.
    m_game.click(popupButtonCentre);
    QThread::msleep(1500);
    if (!startGame(error))
        return false;
    m_game.click(panePoint);
    QThread::msleep(500);
    const QImage before = shot(QStringLiteral("cpu-dig-before.png"));
    QProcess* player = m_game.pressKeys(arrowKeys(measureSeconds * 1000 / keyDelayMs), keyDelayMs);
    dig = measureCpu(m_game, m_x.pid());
    player->waitForFinished(10'000);
    dugPixels = changedPixels(before, shot(QStringLiteral("cpu-dig-after.png")), fieldArea);
    if (dugPixels < 8000) {
        *error = QStringLiteral("the keys changed only %1 pixels of the field: nobody dug (see cpu-dig-*.png)").arg(dugPixels);
        return false;
    }
    return true;
}

void launchToMapped(benchmark::State& state)
{
    XServer x;
    if (!x.isRunning()) {
        state.SkipWithError(x.error().toStdString().c_str());
        return;
    }
    std::vector<double> samples;
    for (auto _ : state) {
        GameUnderX game(x);
        QString error;
        const auto milliseconds = game.launch(&error);
        if (!milliseconds) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        samples.push_back(*milliseconds);
        state.SetIterationTime(*milliseconds / 1000.0);
    }
    state.counters["median_ms"] = Stats::median(samples);
    BenchReport::add(BenchReport::Section::window,
        BenchReport::format("window runs=%d launch_to_mapped_median_ms=%.1f min_ms=%.1f max_ms=%.1f goal_ms=250",
            int(samples.size()), Stats::median(samples), Stats::percentile(samples, 0.0), Stats::maximum(samples)));
}

void gameCpu(benchmark::State& state)
{
    XServer x;
    if (!x.isRunning()) {
        state.SkipWithError(x.error().toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        GameUnderX game(x);
        QString error;
        CpuRun run(x, game);
        if (!game.launch(&error) || !run.run(&error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        state.counters["menu_pct"] = run.menu.gamePct;
        state.counters["popup_pct"] = run.popup.gamePct;
        state.counters["dig_pct"] = run.dig.gamePct;
        BenchReport::add(BenchReport::Section::cpu,
            BenchReport::format("cpu seconds=%d menu_pct=%.1f popup_pct=%.1f dig_pct=%.1f "
                                "menu_slice_median_pct=%.1f popup_slice_median_pct=%.1f dig_slice_median_pct=%.1f "
                                "dig_slice_max_pct=%.1f xvfb_menu_pct=%.1f xvfb_popup_pct=%.1f xvfb_dig_pct=%.1f "
                                "dug_pixels=%d driver=xdotool goal_still_pct=2 goal_dig_pct=8",
                measureSeconds, run.menu.gamePct, run.popup.gamePct, run.dig.gamePct, run.menu.sliceMedianPct,
                run.popup.sliceMedianPct, run.dig.sliceMedianPct, run.dig.sliceMaxPct, run.menu.xvfbPct,
                run.popup.xvfbPct, run.dig.xvfbPct, run.dugPixels));
    }
}

}

void registerRealWindowBenchmarks()
{
    benchmark::RegisterBenchmark("window/launch_to_mapped", launchToMapped)
        ->Iterations(launchRuns)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("cpu/menu_popup_dig", gameCpu)->Iterations(1)->Unit(benchmark::kMillisecond);
}
