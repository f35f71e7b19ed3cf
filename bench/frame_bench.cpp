#include "frame_bench.h"

#include "bench_report.h"
#include "engine/images.h"
#include "functions/event_bus.h"
#include "functions/topics.h"
#include "game/game_page.h"
#include "game/mole_character.h"
#include "scripted_game.h"
#include "stats.h"

#include <QPainter>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int measuredFrames = 2000;
// The first second of a game loads pictures at their drawn size; the steady state is measured.
constexpr int warmUpFrames = 60;
constexpr double frameSeconds = 1.0 / 60.0;
// A key every fifth of a second: the mole keeps digging and falling, so the camera keeps moving
// and blocks keep fading out, without reaching the bottom long before the run ends.
constexpr int framesPerKey = 12;
// Enough power to break any block with one hit, so every dig opens the way down.
constexpr int attackBonus = 100;

struct FrameSamples {
    std::vector<double> frameMs;
    std::vector<double> frameCpuMs;
    std::vector<double> floorMs;
};

FrameSamples& samples()
{
    static FrameSamples collected;
    return collected;
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of this thread. The machine is shared, so a frame's wall time can include time the
// thread spent waiting for a core; its CPU time cannot, which tells the game's own spikes apart
// from the neighbours'.
double threadCpuMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void reportIfComplete()
{
    const FrameSamples& collected = samples();
    if (collected.frameMs.empty() || collected.floorMs.empty())
        return;
    const double median = Stats::median(collected.frameMs);
    const double p99 = Stats::percentile(collected.frameMs, 0.99);
    const double floor = Stats::median(collected.floorMs);
    BenchReport::add(BenchReport::Section::frame,
        BenchReport::format("frame median_ms=%.3f p99_ms=%.3f floor_ms=%.3f median_ratio=%.2f p99_ratio=%.2f",
            median, p99, floor, median / floor, p99 / floor));
}

void gameFrame(benchmark::State& state)
{
    ScriptedGame game(benchGame(20240601));
    if (!game.playTitle(frameSeconds)) {
        state.SkipWithError("the title never handed over to the main menu");
        return;
    }
    GamePage* page = game.startGameByTap();
    if (!page) {
        state.SkipWithError("the start button did not start a game");
        return;
    }
    EventBus::instance().publish(Topic::addAttackPower, attackBonus);
    std::mt19937_64 keys(7);
    for (int frame = 0; frame < warmUpFrames; ++frame)
        game.frame(frameSeconds);

    std::vector<double>& frameMs = samples().frameMs;
    frameMs.clear();
    frameMs.reserve(size_t(state.max_iterations));
    std::vector<double>& frameCpuMs = samples().frameCpuMs;
    frameCpuMs.clear();
    frameCpuMs.reserve(size_t(state.max_iterations));
    const float startY = page->moleCharacter->position().y;
    int frame = 0;
    for (auto _ : state) {
        // Input arrives between frames, as it does from the event loop.
        if (frame++ % framesPerKey == 0)
            game.pressRandomArrow(keys);
        const double cpuStart = threadCpuMilliseconds();
        const Clock::time_point start = Clock::now();
        game.frame(frameSeconds);
        const double elapsed = millisecondsSince(start);
        frameCpuMs.push_back(threadCpuMilliseconds() - cpuStart);
        state.SetIterationTime(elapsed / 1000.0);
        frameMs.push_back(elapsed);
    }
    const MoleCharacter& mole = *page->moleCharacter;
    state.counters["median_ms"] = Stats::median(frameMs);
    state.counters["p99_ms"] = Stats::percentile(frameMs, 0.99);
    state.counters["max_ms"] = Stats::maximum(frameMs);
    state.counters["cpu_median_ms"] = Stats::median(frameCpuMs);
    state.counters["cpu_p99_ms"] = Stats::percentile(frameCpuMs, 0.99);
    state.counters["depth"] = mole.depth();
    state.counters["fell_px"] = double(mole.position().y - startY);
    // Drawn as the player's game draws it: the background packed, unpacked where it is on screen.
    state.counters["background_packed"] = Images::instance().load(QStringLiteral("game_background.png"))->packed() ? 1 : 0;
    reportIfComplete();
}

void paneFloor(benchmark::State& state)
{
    const QSize pane = ScriptedGame::paneSize.toSize();
    QImage target(pane, QImage::Format_ARGB32_Premultiplied);
    // An opaque picture blits as a plain copy, the cheapest way to cover the pane.
    QImage picture(pane, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            row[x] = qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
    }
    const QPixmap pixmap = QPixmap::fromImage(picture);

    std::vector<double>& floorMs = samples().floorMs;
    floorMs.clear();
    floorMs.reserve(size_t(state.max_iterations));
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        {
            QPainter painter(&target);
            painter.fillRect(target.rect(), QColor(20, 12, 8));
            painter.drawPixmap(0, 0, pixmap);
        }
        const double elapsed = millisecondsSince(start);
        state.SetIterationTime(elapsed / 1000.0);
        floorMs.push_back(elapsed);
    }
    state.counters["median_ms"] = Stats::median(floorMs);
    state.counters["p99_ms"] = Stats::percentile(floorMs, 0.99);
    reportIfComplete();
}

}

void registerFrameBenchmarks()
{
    benchmark::RegisterBenchmark("frame/game_1560x1080", gameFrame)
        ->Iterations(measuredFrames)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("frame/floor_fill_and_blit_1560x1080", paneFloor)
        ->Iterations(measuredFrames)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
