#include "memory_bench.h"

#include "ChatPageState.h"
#include "app/chat_app.h"
#include "bench_report.h"
#include "child_run.h"
#include "closed_port.h"
#include "engine/game_view.h"
#include "functions/event_bus.h"
#include "functions/topics.h"
#include "game/game_page.h"
#include "game/mole_character.h"
#include "game/picture_sizes.h"
#include "platform/startup.h"
#include "proc_status.h"
#include "scripted_game.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const QString childMarker = QStringLiteral("memory_child");
constexpr double frameSeconds = 1.0 / 60.0;
constexpr int framesPerKey = 6;
constexpr int attackBonus = 100;
// Time boxes extend the clock, so a game can last longer than its minute; after five minutes
// one long frame lets the clock run out.
constexpr int maxGameFrames = 5 * 60 * 60;
constexpr double mebibyte = 1024.0;

double mebibytes(std::optional<long long> kib)
{
    return kib ? double(*kib) / mebibyte : -1.0;
}

void wholeGame(benchmark::State& state)
{
    QMap<QString, double> figures;
    for (auto _ : state) {
        QString error;
        const auto child = runChildForFigures({ QString::fromLatin1(memoryChildFlag) }, childMarker, &error);
        if (!child) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        figures = *child;
    }
    const double peak = figures.value(QStringLiteral("peak_mib"));
    state.counters["peak_mib"] = peak;
    state.counters["after_assets_mib"] = figures.value(QStringLiteral("after_assets_hwm_mib"));
    state.counters["depth"] = figures.value(QStringLiteral("depth"));
    BenchReport::add(BenchReport::Section::memory,
        BenchReport::format("memory peak_rss_mib=%.1f after_assets_mib=%.1f end_rss_mib=%.1f frames=%d depth=%.1f "
                            "success=%d pane=%dx%d goal_mib=150",
            peak, figures.value(QStringLiteral("after_assets_hwm_mib")), figures.value(QStringLiteral("end_rss_mib")),
            int(figures.value(QStringLiteral("frames"))), figures.value(QStringLiteral("depth")),
            int(figures.value(QStringLiteral("success"))), int(figures.value(QStringLiteral("pane_width"))),
            int(figures.value(QStringLiteral("pane_height")))));
}

}

void registerMemoryBenchmark()
{
    benchmark::RegisterBenchmark("memory/whole_game_peak_rss", wholeGame)->Iterations(1)->Unit(benchmark::kMillisecond);
}

int runMemoryChild(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (!Startup::startFirstScreen(gamePictureSizes()).isEmpty()) {
        std::fprintf(stderr, "memory child: the assets are missing or unreadable\n");
        return 2;
    }
    // The whole program as the player has it: the window with the main screen, its chat panel
    // and the game pane, painted through the window's backing store.
    ChatApp window(closedChatServer(), benchGame(20240602));
    if (!Startup::finishFirstScreen().isEmpty()) {
        std::fprintf(stderr, "memory child: the first screen's pictures cannot be decoded\n");
        return 2;
    }
    const auto afterAssets = procStatusKiB("VmHWM");
    int painted = 0;
    QObject::connect(window.page().gameView(), &GameView::framePainted, [&painted] { ++painted; });
    // The full-size window, on a screen with room for it and its frame; the offscreen platform's
    // own screen is smaller.
    window.showWithin(QRect(0, 0, 2560, 1440));
    // The script takes over once the window is on screen and the game has painted a frame.
    QElapsedTimer shown;
    shown.start();
    while (painted == 0 && shown.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (painted == 0) {
        std::fprintf(stderr, "memory child: the window never painted a frame\n");
        return 3;
    }
    ScriptedGame game(window.page());
    int frames = 0;
    if (!game.playTitle(frameSeconds)) {
        std::fprintf(stderr, "memory child: the title never handed over to the main menu\n");
        return 3;
    }
    GamePage* page = game.startGameByTap();
    if (!page) {
        std::fprintf(stderr, "memory child: the start button did not start a game\n");
        return 3;
    }
    EventBus::instance().publish(Topic::addAttackPower, attackBonus);
    std::mt19937_64 keys(11);
    for (; frames < maxGameFrames && !game.isGameFinished(); ++frames) {
        if (frames % framesPerKey == 0)
            game.pressRandomArrow(keys);
        game.frame(frameSeconds);
        // What arrives between frames (the chat connection's news, window events) is handled as
        // the game's event loop would.
        QCoreApplication::processEvents();
    }
    if (!game.isGameFinished())
        game.frame(1000.0);
    const double depth = page->moleCharacter->depth();
    const bool success = page->moleCharacter->isSuccess;
    // The result popup for a second, then back to the menu through its button.
    for (int popupFrame = 0; popupFrame < 60; ++popupFrame)
        game.frame(frameSeconds);
    game.tapPopupButton();
    for (int menuFrame = 0; menuFrame < 60; ++menuFrame)
        game.frame(frameSeconds);
    if (!game.mainMenu() || game.gamePage()) {
        std::fprintf(stderr, "memory child: the popup's button did not lead back to the menu\n");
        return 3;
    }

    const QMap<QString, double> figures {
        { QStringLiteral("after_assets_hwm_mib"), mebibytes(afterAssets) },
        { QStringLiteral("peak_mib"), mebibytes(procStatusKiB("VmHWM")) },
        { QStringLiteral("end_rss_mib"), mebibytes(procStatusKiB("VmRSS")) },
        { QStringLiteral("frames"), double(frames) },
        { QStringLiteral("depth"), depth },
        { QStringLiteral("success"), success ? 1.0 : 0.0 },
        { QStringLiteral("pane_width"), game.canvasSize().width() },
        { QStringLiteral("pane_height"), game.canvasSize().height() },
    };
    std::printf("%s\n", qPrintable(figureLine(childMarker, figures)));
    std::fflush(stdout);
    return 0;
}
