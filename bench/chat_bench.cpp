#include "chat_bench.h"

#include "ChatPageState.h"
#include "bench_report.h"
#include "burst_server.h"
#include "chat/chat_line_view.h"
#include "engine/game_view.h"
#include "platform/console.h"
#include "stats.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <functional>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr int connectTimeoutMs = 10'000;
// After the list has jumped to its end, frames are still watched for a while: the work a burst
// leaves behind for the frames after it counts too.
constexpr int watchAfterMs = 300;

// Bytes of the heap in use (small blocks and mapped ones); -1 where the C library cannot say.
double heapInUse()
{
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
#else
    return -1.0;
#endif
}

// Runs the event loop until the condition holds or the time is up; true when it holds.
bool runUntil(const std::function<bool()>& condition, int timeoutMs)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    bool held = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        held = condition();
        if (held || clock.elapsed() > timeoutMs)
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    return held;
}

struct BurstFigures {
    double loggedMs = -1.0;
    double listedMs = -1.0;
    double scrolledMs = -1.0;
    double maxGapMs = 0.0;
    double medianGapMs = 0.0;
    // The heap the burst left in use once the list had settled, per line, and the part of it that
    // is the line's own text (QString's header and UTF-16 characters) as the main screen keeps it.
    double heapPerLine = -1.0;
    double textPerLine = -1.0;
    int frames = 0;
    int logged = 0;
    int listed = 0;
    int outOfOrder = 0;
};

bool measureBurst(int count, int timeoutMs, BurstFigures* figures, QString* error)
{
    BurstServer server;
    int logged = 0;
    double lastLoggedMs = -1.0;
    QElapsedTimer clock;
    const Console::ScopedSink sink([&](const QString& line) {
        if (!line.startsWith(QStringLiteral("listen - ")))
            return;
        if (++logged == count)
            lastLoggedMs = double(clock.nsecsElapsed()) / 1e6;
    });

    ChatPageState page(server.url());
    page.resize(1920, 1080);
    page.show();
    if (!runUntil([&] { return server.hasPeer() && page.chatSocket->state() == ChatSocket::State::open; },
            connectTimeoutMs)) {
        *error = QStringLiteral("the main screen did not connect to the burst server");
        return false;
    }
    // A few frames first, so the view has its size and the loop its rhythm.
    int warmUpFrames = 0;
    const auto warmUp = QObject::connect(page.gameView(), &GameView::framePainted, [&] { ++warmUpFrames; });
    runUntil([&] { return warmUpFrames >= 10; }, connectTimeoutMs);
    QObject::disconnect(warmUp);
    const double heapBefore = heapInUse();

    // The burst is asked for right after a frame, so the first gap is measured from a real frame.
    std::vector<double> frameTimes;
    const auto watch = QObject::connect(page.gameView(), &GameView::framePainted, [&] {
        if (!clock.isValid()) {
            clock.start();
            server.sendBurst(count);
        }
        frameTimes.push_back(double(clock.nsecsElapsed()) / 1e6);
    });
    runUntil([&] { return clock.isValid(); }, connectTimeoutMs);

    // Scrolled means the newest line's row is wholly in view, as the user sees it: a scroll bar
    // at its maximum proves nothing while the list's layout lags behind its rows.
    ChatLineView* list = page.chatList();
    const auto newestRowShown = [list] {
        const int rows = list->model()->rowCount();
        const QRect row = list->visualRect(list->model()->index(rows - 1, 0));
        return rows > 0 && !row.isEmpty() && list->viewport()->rect().contains(row);
    };
    const bool done = runUntil(
        [&] {
            const double now = double(clock.nsecsElapsed()) / 1e6;
            if (figures->listedMs < 0 && page.chatLines.size() == count)
                figures->listedMs = now;
            if (figures->listedMs >= 0 && figures->scrolledMs < 0 && page.afterFrame().isEmpty() && newestRowShown())
                figures->scrolledMs = now;
            return figures->scrolledMs >= 0;
        },
        timeoutMs);
    const double settledAt = double(clock.nsecsElapsed()) / 1e6;
    runUntil([&] { return double(clock.nsecsElapsed()) / 1e6 > settledAt + watchAfterMs; }, watchAfterMs * 4);
    QObject::disconnect(watch);
    const double heapAfter = heapInUse();
    if (heapBefore >= 0 && count > 0) {
        figures->heapPerLine = (heapAfter - heapBefore) / count;
        double text = 0;
        for (const QString& line : page.chatLines)
            text += double(sizeof(QArrayData) + 2 * (line.size() + 1));
        figures->textPerLine = text / count;
    }

    std::vector<double> gaps;
    for (size_t index = 1; index < frameTimes.size(); ++index)
        gaps.push_back(frameTimes[index] - frameTimes[index - 1]);
    figures->loggedMs = lastLoggedMs;
    figures->maxGapMs = Stats::maximum(gaps);
    figures->medianGapMs = Stats::median(gaps);
    figures->frames = int(gaps.size());
    figures->logged = logged;
    figures->listed = int(page.chatLines.size());
    for (int index = 0; index < figures->listed; ++index) {
        if (page.chatLines.at(index) != BurstServer::line(index))
            ++figures->outOfOrder;
    }
    if (!done)
        *error = QStringLiteral("only %1 of %2 lines were listed and scrolled to in time").arg(figures->listed).arg(count);
    return done;
}

void chatBurst(benchmark::State& state)
{
    const int count = int(state.range(0));
    BurstFigures figures;
    QString error;
    bool complete = false;
    for (auto _ : state) {
        complete = measureBurst(count, int(state.range(1)), &figures, &error);
        state.SetIterationTime(std::max(figures.scrolledMs, 0.0) / 1000.0);
    }
    state.counters["logged_ms"] = figures.loggedMs;
    state.counters["listed_ms"] = figures.listedMs;
    state.counters["scrolled_ms"] = figures.scrolledMs;
    state.counters["max_gap_ms"] = figures.maxGapMs;
    state.counters["lost"] = count - figures.listed;
    BenchReport::add(BenchReport::Section::chat,
        BenchReport::format("chat lines=%d logged=%d listed=%d lost=%d out_of_order=%d logged_ms=%.1f listed_ms=%.1f "
                            "scrolled_ms=%.1f max_frame_gap_ms=%.1f median_frame_gap_ms=%.1f frames=%d heap_bytes_per_line=%.1f "
                            "text_bytes_per_line=%.1f goal_gap_ms=100",
            count, figures.logged, figures.listed, count - figures.listed, figures.outOfOrder, figures.loggedMs,
            figures.listedMs, figures.scrolledMs, figures.maxGapMs, figures.medianGapMs, figures.frames,
            figures.heapPerLine, figures.textPerLine));
    if (!complete)
        state.SkipWithError(error.toStdString().c_str());
}

}

void registerChatBenchmarks()
{
    // Arguments: the number of lines, and how long to wait for them in milliseconds.
    benchmark::RegisterBenchmark("chat/burst", chatBurst)
        ->Args({ 10'000, 120'000 })
        ->Args({ 100'000, 600'000 })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
