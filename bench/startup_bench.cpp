/*
 * Times a cold start up to the first painted frame, using this program as its own child. The
 * parent reads the monotonic clock, passes the reading in an environment variable and starts the
 * child; the child builds the chat window, notes when the pictures are ready and when the first
 * frame is painted, and prints the differences on one marked line. The parent collects those
 * figures over several runs and reports their medians. Subtracting across the two processes works
 * only because both read the same clock.
 */
#include "startup_bench.h"

#include "ChatPageState.h"
#include "app/chat_app.h"
#include "bench_report.h"
#include "child_run.h"
#include "closed_port.h"
#include "engine/game_view.h"
#include "engine/images.h"
#include "game/picture_sizes.h"
#include "monotonic.h"
#include "platform/startup.h"
#include "stats.h"

#include <QApplication>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int startupRuns = 7;
const QString childMarker = QStringLiteral("startup_child");
const char* const launchVariable = "TUNNIX_BENCH_LAUNCH_NS";
// Ends the child's event loop if no frame comes within a minute, so that it exits with an error
// and does not wait for ever.
constexpr int childGiveUpMs = 60'000;

double milliseconds(std::int64_t nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

void firstFrame(benchmark::State& state)
{
    const QUrl server = closedChatServer();
    std::vector<double> launchToFrame;
    std::vector<double> mainToFrame;
    std::vector<double> launchToMain;
    std::vector<double> mainToAssets;
    for (auto _ : state) {
        QString error;
        // Read just before the child is started, so the cost of creating the process counts as
        // part of the launch.
        const std::int64_t launch = monotonicNanoseconds();
        const auto figures = runChildForFigures({ QString::fromLatin1(startupChildFlag), server.toString() }, childMarker,
            &error, { { QString::fromLatin1(launchVariable), QString::number(launch) } });
        if (!figures) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        // The child prints the two launch figures only if it was given the launch time, which this
        // call passes in the environment.
        launchToFrame.push_back(figures->value(QStringLiteral("launch_to_frame_ms")));
        mainToFrame.push_back(figures->value(QStringLiteral("main_to_frame_ms")));
        launchToMain.push_back(figures->value(QStringLiteral("launch_to_main_ms")));
        mainToAssets.push_back(figures->value(QStringLiteral("main_to_assets_ms")));
        state.SetIterationTime(launchToFrame.back() / 1000.0);
    }
    const double median = Stats::median(launchToFrame);
    state.counters["median_ms"] = median;
    state.counters["max_ms"] = Stats::maximum(launchToFrame);
    state.counters["main_to_frame_median_ms"] = Stats::median(mainToFrame);
    BenchReport::add(BenchReport::Section::startup,
        BenchReport::format("startup runs=%d median_ms=%.1f min_ms=%.1f max_ms=%.1f main_to_frame_median_ms=%.1f "
                            "launch_to_main_median_ms=%.1f main_to_assets_loaded_median_ms=%.1f",
            int(launchToFrame.size()), median, Stats::percentile(launchToFrame, 0.0), Stats::maximum(launchToFrame),
            Stats::median(mainToFrame), Stats::median(launchToMain), Stats::median(mainToAssets)));
}

}

void registerStartupBenchmark()
{
    benchmark::RegisterBenchmark("startup/launch_to_first_frame", firstFrame)
        ->Iterations(startupRuns)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

// Exit codes: 0 with the figures printed, 2 for a missing argument or unusable pictures, 3 when no
// frame was painted.
int runStartupChild(int argc, char** argv, std::int64_t mainEntryNanoseconds)
{
    // Built before the argument check because QApplication removes the options it knows itself
    // from argc and argv.
    QApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s %s <chat server url>\n", argv[0], startupChildFlag);
        return 2;
    }
    // The same order as the game's own main(): start the first screen's pictures and check the
    // files, build the window, wait for the pictures, then show the window.
    if (!Startup::startFirstScreen(gamePictureSizes()).isEmpty()) {
        std::fprintf(stderr, "startup child: the assets are missing or unreadable\n");
        return 2;
    }
    ChatApp window(QUrl(QString::fromLocal8Bit(argv[2])));
    if (!Startup::finishFirstScreen().isEmpty()) {
        std::fprintf(stderr, "startup child: the first screen's pictures cannot be decoded\n");
        return 2;
    }
    // Includes building the window as well as waiting for the pictures, since both lie between
    // main and this point.
    const std::int64_t assetsLoaded = monotonicNanoseconds();
    // Zero stands for no frame yet; both the handler below and the check after the event loop rely
    // on it.
    std::int64_t firstFrame = 0;
    QObject::connect(window.page().gameView(), &GameView::framePainted, &application, [&] {
        if (firstFrame != 0)
            return;
        // Only the first frame is timed. The quit is queued through a zero timer, so the handler
        // returns and the paint in progress can finish before the loop ends.
        firstFrame = monotonicNanoseconds();
        QTimer::singleShot(0, &application, &QCoreApplication::quit);
    });
    // The full-size window, on a screen with room for it and its frame; the offscreen platform's
    // own screen is smaller.
    QTimer::singleShot(0, &window, [&window] { window.showWithin(QRect(0, 0, 2560, 1440)); });
    QTimer::singleShot(childGiveUpMs, &application, &QCoreApplication::quit);
    application.exec();
    // The loop ends either after a frame or when the time limit strikes, and the zero tells the
    // two apart.
    if (firstFrame == 0) {
        std::fprintf(stderr, "startup child: no frame was painted\n");
        return 3;
    }

    // With launch at 1000 ms, main at 1030 and the frame at 1110, the figures are 30 for launch to
    // main, 80 for main to frame and 110 for launch to frame.
    QMap<QString, double> figures {
        { QStringLiteral("main_to_frame_ms"), milliseconds(firstFrame - mainEntryNanoseconds) },
        { QStringLiteral("main_to_assets_ms"), milliseconds(assetsLoaded - mainEntryNanoseconds) },
    };
    // Without a readable launch time, as when the child is started by hand, only the figures
    // counted from main are printed.
    bool launchKnown = false;
    const std::int64_t launch = qEnvironmentVariable(launchVariable).toLongLong(&launchKnown);
    if (launchKnown) {
        figures.insert(QStringLiteral("launch_to_main_ms"), milliseconds(mainEntryNanoseconds - launch));
        figures.insert(QStringLiteral("launch_to_frame_ms"), milliseconds(firstFrame - launch));
    }
    std::printf("%s\n", qPrintable(figureLine(childMarker, figures)));
    std::fflush(stdout);
    return 0;
}
