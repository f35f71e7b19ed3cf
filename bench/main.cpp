#include "bench_report.h"
#include "chat_bench.h"
#include "effects_frame_bench.h"
#include "frame_bench.h"
#include "memory_bench.h"
#include "monotonic.h"
#include "scripted_game.h"
#include "startup_bench.h"
#ifdef TUNNIX_BENCH_HAVE_XCB
#include "player_bench.h"
#include "real_window_bench.h"
#endif
#include "game/picture_sizes.h"
#include "platform/large_allocations.h"
#include "platform/startup.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // Read before anything else, so that the start-up figure covers the whole of main().
    const std::int64_t mainEntry = monotonicNanoseconds();
    // As the game's own main() does.
    keepLargeAllocationsMapped();

    // The benchmarks draw into images and offscreen windows; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    if (argc >= 2 && std::strcmp(argv[1], startupChildFlag) == 0)
        return runStartupChild(argc, argv, mainEntry);
    if (argc >= 2 && std::strcmp(argv[1], memoryChildFlag) == 0)
        return runMemoryChild(argc, argv);

    // The games played here keep their records in a folder of their own, never in the player's
    // settings; the child runs started from here inherit it.
    const QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    QApplication application(argc, argv);
    // The pictures as the game has them: planned at the sizes they are drawn at, decoded (and the
    // game's background packed) the way the game's own start decodes them.
    QStringList problems = Startup::startFirstScreen(gamePictureSizes());
    if (problems.isEmpty()) {
        if (const QString error = Startup::finishFirstScreen(); !error.isEmpty())
            problems.append(error);
    }
    if (!problems.isEmpty()) {
        for (const QString& problem : problems)
            std::fprintf(stderr, "tunnix-bench: %s\n", qPrintable(problem));
        return 1;
    }
    SilentSoundEffects::install();

    registerFrameBenchmarks();
    registerEffectsFrameBenchmark();
    registerStartupBenchmark();
    registerMemoryBenchmark();
#ifdef TUNNIX_BENCH_HAVE_XCB
    registerRealWindowBenchmarks();
    registerPlayerBenchmarks();
#endif
    registerChatBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    BenchReport::printAll(stdout);
    return 0;
}
