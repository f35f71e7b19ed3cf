#include "effects_frame_bench.h"

#include "bench_report.h"
#include "functions/event_bus.h"
#include "functions/topics.h"
#include "game/bonus_rise.h"
#include "game/chip_burst.h"
#include "game/game_page.h"
#include "game/mole_character.h"
#include "scripted_game.h"
#include "stats.h"

#include <QPainter>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int measuredFrames = 2000;
constexpr int warmUpFrames = 60;
constexpr double frameSeconds = 1.0 / 60.0;
// A key every other frame, thirty a second: blocks break all the time, so chips fly on every
// frame and group breaks throw many bursts at once.
constexpr int framesPerKey = 2;
constexpr int attackBonus = 100;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int countEffects(Component& root)
{
    int count = 0;
    std::function<void(Component&)> walk = [&](Component& node) {
        if (dynamic_cast<ChipBurst*>(&node) || dynamic_cast<BonusRise*>(&node))
            ++count;
        for (const auto& child : node.children())
            walk(*child);
    };
    walk(root);
    return count;
}

// The floor of the frame benchmark (a full-pane fill and blit), measured between the frames so
// that both see the same load on a shared machine.
class PaneFloor {
public:
    PaneFloor()
        : m_target(ScriptedGame::paneSize.toSize(), QImage::Format_ARGB32_Premultiplied)
    {
        QImage picture(m_target.size(), QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                row[x] = qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
        }
        m_pixmap = QPixmap::fromImage(picture);
    }

    double measure()
    {
        const Clock::time_point start = Clock::now();
        QPainter painter(&m_target);
        painter.fillRect(m_target.rect(), QColor(20, 12, 8));
        painter.drawPixmap(0, 0, m_pixmap);
        painter.end();
        return millisecondsSince(start);
    }

private:
    QImage m_target;
    QPixmap m_pixmap;
};

// Half down, half sideways: with the large power every key that meets a block breaks it.
void pressDiggingKey(ScriptedGame& game, std::mt19937_64& generator)
{
    const int roll = std::uniform_int_distribution<int>(0, 99)(generator);
    std::uint64_t key = LogicalKey::arrowDown;
    if (roll >= 75)
        key = LogicalKey::arrowRight;
    else if (roll >= 50)
        key = LogicalKey::arrowLeft;
    game.root().onKeyEvent({ KeyEventKind::down, key });
    game.root().onKeyEvent({ KeyEventKind::up, key });
}

// Starts a game from the menu with the attack bonus and plays its first second; null when the
// start button did not start one.
GamePage* startDiggingGame(ScriptedGame& game)
{
    GamePage* page = game.startGameByTap();
    if (!page)
        return nullptr;
    EventBus::instance().publish(Topic::addAttackPower, attackBonus);
    for (int frame = 0; frame < warmUpFrames; ++frame)
        game.frame(frameSeconds);
    return page;
}

// A game dug as fast as keys allow, with the clock held in its last ten seconds: red digits and
// the pulsing glow on every frame, chips and rising bonuses on most. Should the mole reach the
// bottom, a new game starts outside the measured frames.
void effectsFrame(benchmark::State& state)
{
    ScriptedGame game(benchGame(20240601));
    if (!game.playTitle(frameSeconds)) {
        state.SkipWithError("the title never handed over to the main menu");
        return;
    }
    GamePage* page = startDiggingGame(game);
    if (!page) {
        state.SkipWithError("the start button did not start a game");
        return;
    }
    std::mt19937_64 keys(11);
    int games = 1;

    PaneFloor floor;
    std::vector<double> frameMs;
    std::vector<double> floorMs;
    frameMs.reserve(size_t(state.max_iterations));
    floorMs.reserve(size_t(state.max_iterations));
    long long effectsSeen = 0;
    int frame = 0;
    for (auto _ : state) {
        if (game.isGameFinished()) {
            game.tapPopupButton();
            for (int step = 0; step < 10 && !game.mainMenu(); ++step)
                game.frame(frameSeconds);
            page = startDiggingGame(game);
            if (!page) {
                state.SkipWithError("the start button did not start another game");
                return;
            }
            ++games;
        }
        if (frame++ % framesPerKey == 0)
            pressDiggingKey(game, keys);
        if (page->leftTime > 9.9 || page->leftTime < 1.0)
            page->leftTime = 9.9;
        const Clock::time_point start = Clock::now();
        game.frame(frameSeconds);
        const double elapsed = millisecondsSince(start);
        state.SetIterationTime(elapsed / 1000.0);
        frameMs.push_back(elapsed);
        floorMs.push_back(floor.measure());
        effectsSeen += countEffects(*page);
    }
    const double median = Stats::median(frameMs);
    const double p99 = Stats::percentile(frameMs, 0.99);
    const double floorMedian = Stats::median(floorMs);
    const double effectsMean = double(effectsSeen) / double(std::max<size_t>(1, frameMs.size()));
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = p99;
    state.counters["floor_ms"] = floorMedian;
    state.counters["effects_mean"] = effectsMean;
    state.counters["games"] = games;
    BenchReport::add(BenchReport::Section::frame,
        BenchReport::format("frame_effects median_ms=%.3f p99_ms=%.3f floor_ms=%.3f median_ratio=%.2f p99_ratio=%.2f "
                            "effects_on_screen_mean=%.1f games=%d",
            median, p99, floorMedian, median / floorMedian, p99 / floorMedian, effectsMean, games));
}

}

void registerEffectsFrameBenchmark()
{
    benchmark::RegisterBenchmark("frame/game_effects_1560x1080", effectsFrame)
        ->Iterations(measuredFrames)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
