/*
 * Measures the tunnix program from outside, as a process under a private X server with a live chat
 * server beside it. One benchmark launches it several times and collects the times to the mapped
 * window and to the first painted frame; the other keeps one process going through whole games and
 * reads its memory from /proc between them. Both stop with a skip reason when a server, a launch
 * or a game fails, and otherwise add text lines to BenchReport beside the benchmark's counters.
 */
#include "player_bench.h"

#include "bench_report.h"
#include "game_under_x.h"
#include "live_chat_server.h"
#include "proc_status.h"
#include "stats.h"
#include "window_player.h"
#include "x_server.h"

#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>

namespace {

constexpr int launchRuns = 7;
constexpr int defaultGames = 10;
// KiB in one MiB, not bytes: the /proc figures it divides are already in KiB.
constexpr double mebibyte = 1024.0;

// Gives one status field of the game in MiB, so 81920 kB becomes 80.0. A field that cannot be read
// gives -1.0, which no real size can be, so a report line still gets printed and shows the gap.
double mebibytes(const GameUnderX& game, const char* field)
{
    const auto kib = procStatusKiB(QByteArray(field), game.pid());
    return kib ? double(*kib) / mebibyte : -1.0;
}

void launchWithLiveChat(benchmark::State& state)
{
    XServer x;
    const LiveChatServer server;
    if (!x.isRunning() || !server.isRunning()) {
        // If the X server runs, the chat server must be the one that failed, so its error is the
        // one to show.
        state.SkipWithError((x.isRunning() ? server.error() : x.error()).toStdString().c_str());
        return;
    }
    std::vector<double> mapped;
    std::vector<double> painted;
    for (auto _ : state) {
        GameUnderX game(x, LiveChatServer::host());
        QString error;
        const auto times = game.launchToFirstFrame(&error);
        if (!times) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        mapped.push_back(times->mappedMs);
        painted.push_back(times->framePaintedMs);
        // Manual time is given in seconds: a first frame after 120 ms is recorded as 0.12.
        state.SetIterationTime(times->framePaintedMs / 1000.0);
    }
    state.counters["mapped_median_ms"] = Stats::median(mapped);
    state.counters["frame_median_ms"] = Stats::median(painted);
    BenchReport::add(BenchReport::Section::window,
        BenchReport::format("window live_chat runs=%d launch_to_mapped_median_ms=%.1f min_ms=%.1f max_ms=%.1f "
                            "launch_to_first_frame_median_ms=%.1f min_ms=%.1f max_ms=%.1f goal_mapped_ms=150 "
                            "goal_frame_ms=120",
            int(mapped.size()), Stats::median(mapped), Stats::percentile(mapped, 0.0), Stats::maximum(mapped),
            Stats::median(painted), Stats::percentile(painted, 0.0), Stats::maximum(painted)));
}

// What holds the resident memory, for the report: "libraries_mib=... files_mib=... shared_mib=...
// anonymous_mib=..." and the largest libraries.
QString residentPartsText(const GameUnderX& game)
{
    const auto parts = residentParts(game.pid());
    if (!parts)
        return QStringLiteral("parts=unavailable");
    QString text = QStringLiteral("libraries_mib=%1 files_mib=%2 shared_mib=%3 anonymous_mib=%4 largest_libraries=")
                       .arg(double(parts->libraries) / mebibyte, 0, 'f', 1)
                       .arg(double(parts->files) / mebibyte, 0, 'f', 1)
                       .arg(double(parts->shared) / mebibyte, 0, 'f', 1)
                       .arg(double(parts->anonymous) / mebibyte, 0, 'f', 1);
    // The size comes first in the pair, so sorting with greater puts the largest library first;
    // the name only decides between equal sizes.
    QList<std::pair<long long, QByteArray>> libraries;
    for (auto it = parts->byLibrary.cbegin(); it != parts->byLibrary.cend(); ++it)
        libraries.append({ it.value(), it.key() });
    std::sort(libraries.begin(), libraries.end(), std::greater<>());
    QStringList largest;
    // At most eight libraries are listed, fewer when fewer are mapped, and none leaves the list
    // after the equals sign empty.
    for (qsizetype index = 0; index < std::min<qsizetype>(8, libraries.size()); ++index)
        largest.append(QStringLiteral("%1:%2").arg(QString::fromUtf8(libraries[index].second)).arg(double(libraries[index].first) / mebibyte, 0, 'f', 1));
    return text + largest.join(u',');
}

// Falls back to the default when the variable is unset, is not a number, or is zero or less, so
// the loop over games runs at least once.
int gamesToPlay()
{
    bool ok = false;
    const int games = qEnvironmentVariableIntValue("TUNNIX_BENCH_GAMES", &ok);
    return ok && games > 0 ? games : defaultGames;
}

void memoryOverGames(benchmark::State& state)
{
    XServer x;
    const LiveChatServer server;
    if (!x.isRunning() || !server.isRunning()) {
        state.SkipWithError((x.isRunning() ? server.error() : x.error()).toStdString().c_str());
        return;
    }
    const int games = gamesToPlay();
    for (auto _ : state) {
        GameUnderX game(x, LiveChatServer::host());
        WindowPlayer player(x, game);
        QString error;
        if (!game.launch(&error) || !player.waitForMenu(&error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        // The title hands over to the menu; a second for the menu to settle.
        QThread::sleep(1);
        // The peak is a high-water mark that does not fall again, so the figure for the start has
        // to be read before the first game. It already covers launch and title.
        const double startPeak = mebibytes(game, "VmHWM");
        const double menuRss = mebibytes(game, "VmRSS");
        // Taken as text now, because smaps shows only the present state and the same process goes
        // on to play the games.
        const QString menuParts = residentPartsText(game);
        double firstGamePeak = -1.0;
        double firstGameRss = -1.0;
        for (int played = 1; played <= games; ++played) {
            if (!player.playWholeGame(&error)) {
                state.SkipWithError(QStringLiteral("game %1: %2").arg(played).arg(error).toStdString().c_str());
                return;
            }
            QThread::sleep(1);
            // Kept apart from the final figures so that growth over later games can be told from
            // what the first game loads once. With a single game both readings are taken on the
            // same menu, moments apart.
            if (played == 1) {
                firstGamePeak = mebibytes(game, "VmHWM");
                firstGameRss = mebibytes(game, "VmRSS");
            }
        }
        // One reading after the last game is enough for the peak of the whole run, while VmRSS is
        // only what is resident at this moment.
        const double peak = mebibytes(game, "VmHWM");
        const double endRss = mebibytes(game, "VmRSS");
        state.counters["peak_mib"] = peak;
        state.counters["menu_rss_after_games_mib"] = endRss;
        BenchReport::add(BenchReport::Section::memory,
            BenchReport::format("memory player games=%d peak_mib=%.1f start_peak_mib=%.1f peak_after_game1_mib=%.1f "
                                "menu_rss_start_mib=%.1f menu_rss_game1_mib=%.1f menu_rss_after_games_mib=%.1f "
                                "chat=live goal_peak_mib=80 goal_menu_rss_mib=70",
                games, peak, startPeak, firstGamePeak, menuRss, firstGameRss, endRss));
        BenchReport::add(BenchReport::Section::memory,
            QStringLiteral("memory player menu_at_start %1").arg(menuParts).toStdString());
        BenchReport::add(BenchReport::Section::memory,
            QStringLiteral("memory player menu_after_games %1").arg(residentPartsText(game)).toStdString());
    }
}

}

void registerPlayerBenchmarks()
{
    benchmark::RegisterBenchmark("player/launch_live_chat", launchWithLiveChat)
        ->Iterations(launchRuns)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    // A single iteration, since the loop over games is inside it and the counters are overwritten
    // by each iteration.
    benchmark::RegisterBenchmark("player/memory_over_games", memoryOverGames)->Iterations(1)->Unit(benchmark::kMillisecond);
}
