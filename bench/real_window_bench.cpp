/*
 * Times launches of the tunnix program to its mapped window, and measures its CPU use in three
 * situations: the still menu, the result popup and digging. The CPU benchmark starts one game
 * process and hands it to CpuRun, which steers it from screen to screen and calls measureCpu on
 * each. measureCpu compares CPU seconds with the monotonic clock, for the game and the X server
 * alike. The three measurements share one process and must keep their order, since each starts
 * from the screen the one before it left.
 */
#include "real_window_bench.h"

#include "bench_report.h"
#include "game_under_x.h"
#include "monotonic.h"
#include "stats.h"
#include "window_player.h"
#include "x_server.h"

#include <QThread>
#include <benchmark/benchmark.h>

namespace {

constexpr int launchRuns = 7;
constexpr int measureSeconds = 10;

// Percentages of one core, so a process with several busy threads can exceed 100. The value -1
// means not measured.
struct CpuFigures {
    double gamePct = -1.0;
    double xvfbPct = -1.0;
    double sliceMedianPct = -1.0;
    double sliceMaxPct = -1.0;
};

// Samples the game's CPU seconds once a second and blocks for measureSeconds. The whole-run
// figures divide by the wall time that really passed; the slices show whether the load was even or
// came in bursts.
CpuFigures measureCpu(const GameUnderX& game, qint64 xvfbPid)
{
    std::vector<double> slices;
    const std::int64_t start = monotonicNanoseconds();
    const double gameStart = processCpuSeconds(game.pid());
    const double xvfbStart = processCpuSeconds(xvfbPid);
    double previous = gameStart;
    for (int second = 1; second <= measureSeconds; ++second) {
        // Each wake-up is counted from the start, not from the last one, so delays do not add up:
        // if the second slice ends 5 ms late, the next sleep is about 995 ms.
        const std::int64_t wake = start + std::int64_t(second) * 1'000'000'000;
        const std::int64_t left = wake - monotonicNanoseconds();
        // A deadline already passed is not slept for; a negative value turned unsigned would be a
        // very long sleep.
        if (left > 0)
            QThread::usleep(unsigned(left / 1000));
        const double now = processCpuSeconds(game.pid());
        // Takes the slice as exactly one second: 0.05 CPU seconds make 5 percent.
        slices.push_back((now - previous) * 100.0);
        previous = now;
    }
    const double wall = double(monotonicNanoseconds() - start) / 1e9;
    CpuFigures figures;
    // After the loop, previous holds the last reading, so this is the sum of all slices: 0.8 CPU
    // seconds over 10 s of wall time make 8 percent.
    figures.gamePct = (previous - gameStart) / wall * 100.0;
    figures.xvfbPct = (processCpuSeconds(xvfbPid) - xvfbStart) / wall * 100.0;
    figures.sliceMedianPct = Stats::median(slices);
    figures.sliceMaxPct = Stats::maximum(slices);
    return figures;
}

// Holds references to the X server and the game, which must outlive it. It may be built before the
// game is launched, but run() needs the game running.
class CpuRun {
public:
    CpuRun(XServer& x, GameUnderX& game)
        : m_x(x)
        , m_game(game)
        , m_player(x, game) { }

    bool run(QString* error);

    CpuFigures menu;
    CpuFigures popup;
    CpuFigures dig;
    int dugPixels = 0;

private:
    XServer& m_x;
    GameUnderX& m_game;
    WindowPlayer m_player;
};

// Returns false with the reason in error as soon as a step fails; figures for the steps not
// reached stay at -1.
bool CpuRun::run(QString* error)
{
    if (!m_player.waitForMenu(error))
        return false;
    QThread::sleep(1);
    menu = measureCpu(m_game, m_x.pid());
    // The screenshot comes after the measurement, so that taking it does not count in the figures.
    m_player.shot(QStringLiteral("cpu-menu.png"));

    if (!m_player.startGame(error))
        return false;
    // No key is pressed, so the clock runs out after its minute and the game-over popup shows.
    QThread::sleep(WindowPlayer::gameClockSeconds);
    if (!waitUntil([this] { return m_player.popupShowing(); }, 30)) {
        *error = QStringLiteral("no result popup showed after the clock's minute (see cpu-popup.png)");
        m_player.shot(QStringLiteral("cpu-popup.png"));
        return false;
    }
    popup = measureCpu(m_game, m_x.pid());
    m_player.shot(QStringLiteral("cpu-popup.png"));

    // The popup's button leads back to the menu, whose start button starts the game to dig in.
    m_game.click(WindowPlayer::popupButtonCentre);
    QThread::msleep(1500);
    if (!m_player.startGame(error))
        return false;
    m_game.click(WindowPlayer::panePoint);
    QThread::msleep(500);
    const QImage before = m_player.shot(QStringLiteral("cpu-dig-before.png"));
    const int keyDelayMs = WindowPlayer::keyDelayMs;
    // The key count makes the presses last about as long as the measurement: at an arrow every 200
    // ms, 10 * 1000 / 200 gives 50 keys. They are sent by a separate process, so measureCpu can
    // run meanwhile.
    QProcess* player = m_game.pressKeys(arrowKeys(measureSeconds * 1000 / keyDelayMs), keyDelayMs);
    dig = measureCpu(m_game, m_x.pid());
    player->waitForFinished(10'000);
    dugPixels = changedPixels(before, m_player.shot(QStringLiteral("cpu-dig-after.png")), WindowPlayer::fieldArea);
    // Guards the dig figure: if the keys had not reached the game, the CPU time would be that of
    // an idle field and look far too good. Failing here keeps it out of the report.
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
        // The second call is skipped when the launch fails, so error holds the reason of whichever
        // failed first.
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
    // One iteration is enough and already long: it waits out the game clock and measures three
    // times for measureSeconds.
    benchmark::RegisterBenchmark("cpu/menu_popup_dig", gameCpu)->Iterations(1)->Unit(benchmark::kMillisecond);
}
