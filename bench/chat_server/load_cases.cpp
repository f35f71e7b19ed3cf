#include "load_cases.h"

#include "../stats.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace {

void pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Sends timed lines from the given clients at `linesPerSecond` in all, round robin, for
// `seconds`, while the loop runs. Returns how many lines went out.
std::uint64_t sendSteadily(LoadLoop& loop, const std::vector<size_t>& senders, double linesPerSecond, double seconds)
{
    const std::int64_t start = nowNs();
    const std::int64_t end = start + std::int64_t(seconds * 1e9);
    std::uint64_t sent = 0;
    std::vector<std::uint64_t> sequences(senders.size(), 0);
    loop.runUntil([&] {
        const std::int64_t now = nowNs();
        const auto due = std::uint64_t(double(std::min(now, end) - start) / 1e9 * linesPerSecond);
        for (; sent < due; ++sent) {
            const size_t which = sent % senders.size();
            loop.send(loop.clients()[senders[which]], LineClock::line(int(which), ++sequences[which], chatLineBytes));
        }
        return now >= end;
    },
        int(seconds * 1000) + 1000);
    return sent;
}

// Runs until every client that is still open has the expected number of frames, or the time is up.
bool drain(LoadLoop& loop, std::uint64_t framesEach, int timeoutMs)
{
    return loop.runUntil([&] {
        return std::all_of(loop.clients().begin(), loop.clients().end(), [&](const LoadClient& client) {
            return client.state != LoadClient::State::open || client.neverReads || client.frames >= framesEach;
        });
    },
        timeoutMs);
}

std::uint64_t lost(LoadLoop& loop, std::uint64_t framesEach)
{
    std::uint64_t missing = 0;
    for (const LoadClient& client : loop.clients()) {
        if (!client.neverReads)
            missing += framesEach > client.frames ? framesEach - client.frames : 0;
    }
    return missing;
}

std::vector<size_t> firstClients(size_t count)
{
    std::vector<size_t> indexes(count);
    for (size_t i = 0; i < count; ++i)
        indexes[i] = i;
    return indexes;
}

} // namespace

void runIdleCase(const LoadSetup& setup)
{
    ServerUnderTest server;
    if (!server.start(setup, "idle", { "--max-connections", std::to_string(setup.idleClients + 100) }))
        return;
    pause(500);
    const long before = server.process().rssKiB();
    LoadLoop loop;
    const int held = loop.connect(setup.idleClients, server.port(), 0.0, 120000);
    loop.runFor(2000);
    const long holding = server.process().rssKiB();
    loop.closeAll();
    // The server sees the disconnects one by one; its memory is read once it has fallen back
    // near where it started, or after 20 s.
    long after = server.process().rssKiB();
    for (int waited = 0; waited < 20000 && after > before + (holding - before) / 4; waited += 500) {
        pause(500);
        after = server.process().rssKiB();
    }
    report(format("idle clients=%d held=%d rss_before_mib=%.1f rss_holding_mib=%.1f rss_each_kib=%.1f "
                  "rss_after_leaving_mib=%.1f (goal 16 KiB each, given back)",
        setup.idleClients, held, double(before) / 1024, double(holding) / 1024,
        held > 0 ? double(holding - before) / held : 0.0, double(after) / 1024));
}

void runBroadcastCase(const LoadSetup& setup, int clients)
{
    ServerUnderTest server;
    if (!server.start(setup, "broadcast-" + std::to_string(clients), { "--max-connections", std::to_string(clients + 100) }))
        return;
    LoadLoop loop;
    LineClock clock;
    LineClock arrived;
    loop.onText = [&](LoadClient& client, std::string_view payload, std::int64_t at) {
        clock.take(client, payload, at);
        if (client.arrivedNs > 0)
            arrived.take(client, payload, client.arrivedNs);
    };
    const int open = loop.connect(clients, server.port(), std::min(1.0, 200.0 / clients), 120000);
    loop.send(loop.clients()[0], "warm up");
    drain(loop, 1, 10000);
    clock.clear();
    arrived.clear();
    for (LoadClient& client : loop.clients())
        client.frames = 0;

    constexpr int lines = 30;
    const CpuMeter cpu({ &server.process() });
    for (int i = 0; i < lines; ++i) {
        loop.send(loop.clients()[0], LineClock::line(0, std::uint64_t(i + 1), chatLineBytes));
        loop.runFor(200);
    }
    drain(loop, lines, 20000);
    // Read: when this loop read the line. Arrived: when it had reached the client's socket; the
    // difference is this one loop serving thousands of clients in turn.
    const std::vector<double>& arrivedMs = arrived.ms();
    report(format("broadcast clients=%d open=%d lines=%d %s arrived_p50_ms=%.1f arrived_p99_ms=%.1f lost=%llu %s "
                  "(goal p99 50 ms at 3000)",
        clients, open, lines, percentiles(clock.ms()).c_str(), Stats::percentile(arrivedMs, 0.5),
        Stats::percentile(arrivedMs, 0.99), (unsigned long long)lost(loop, lines), cpu.figures().c_str()));
}

void runFanoutCase(const LoadSetup& setup)
{
    constexpr int clients = 1000;
    constexpr size_t senders = 10;
    ServerUnderTest server;
    // The default rate limit (20 a second) would hold 10 senders to 200 lines a second.
    if (!server.start(setup, "fanout", { "--rate", "1000", "--burst", "2000" }))
        return;
    LoadLoop loop;
    LineClock clock;
    loop.onText = [&](LoadClient& client, std::string_view payload, std::int64_t at) { clock.take(client, payload, at); };
    const int open = loop.connect(clients, server.port(), 0.05, 60000);
    const CpuMeter cpu({ &server.process() });
    const std::int64_t start = nowNs();
    const std::uint64_t sent = sendSteadily(loop, firstClients(senders), setup.fanoutLinesPerSecond, setup.seconds);
    const std::uint64_t inWindow = loop.totalFrames();
    const double windowS = double(nowNs() - start) / 1e9;
    const std::string cpuFigures = cpu.figures();
    drain(loop, sent, 20000);
    report(format("fanout clients=%d open=%d senders=%zu offered_lines_per_s=%.0f deliveries_per_s=%.0f lost=%llu "
                  "%s %s (goal 300000 a second, p99 50 ms, none lost)",
        clients, open, senders, setup.fanoutLinesPerSecond, double(inWindow) / windowS,
        (unsigned long long)lost(loop, sent), percentiles(clock.ms()).c_str(), cpuFigures.c_str()));
}

// A client that chats in a busy room: its own lines come back to it while others' lines keep
// its connection busy, which is where Nagle's algorithm holds a short write back until the
// previous one is acknowledged.
void runOwnLinesCase(const LoadSetup& setup)
{
    ServerUnderTest server;
    if (!server.start(setup, "own-lines"))
        return;
    LoadLoop loop;
    LineClock own;
    LineClock others;
    loop.onText = [&](LoadClient& client, std::string_view payload, std::int64_t at) {
        // Only the chatter's lines (sender 0) are timed, as the chatter and a listener see them.
        if (payload.find(" s0 ") == std::string_view::npos)
            return;
        (&client == &loop.clients()[0] ? own : others).take(client, payload, at);
    };
    loop.connect(100, server.port(), 0.0, 60000);
    loop.clients()[0].sampled = true;
    loop.clients()[1].sampled = true;
    constexpr int lines = 40;
    const std::vector<size_t> background { 2, 3, 4, 5, 6 };
    std::vector<std::uint64_t> sequences(background.size(), 0);
    int chatted = 0;
    const std::int64_t start = nowNs();
    loop.runUntil([&] {
        const double elapsed = double(nowNs() - start) / 1e9;
        // Five others at ten lines a second each, the chatter at ten a second.
        for (size_t i = 0; i < background.size(); ++i) {
            for (; double(sequences[i]) < elapsed * 10.0; ++sequences[i])
                loop.send(loop.clients()[background[i]], LineClock::line(int(i + 1), sequences[i] + 1, chatLineBytes));
        }
        if (chatted < lines && double(chatted) < elapsed * 10.0) {
            ++chatted;
            loop.send(loop.clients()[0], LineClock::line(0, std::uint64_t(chatted), chatLineBytes));
        }
        return chatted == lines && elapsed > lines / 10.0 + 0.5;
    },
        20000);
    const double ownP50 = Stats::percentile(own.ms(), 0.5);
    const double othersP50 = Stats::percentile(others.ms(), 0.5);
    report(format("own_lines clients=100 room_lines_per_s=60 lines=%d own_p50_ms=%.1f own_p99_ms=%.1f others_p50_ms=%.1f "
                  "others_p99_ms=%.1f extra_p50_ms=%.1f (goal no extra delay)",
        lines, ownP50, Stats::percentile(own.ms(), 0.99), othersP50, Stats::percentile(others.ms(), 0.99),
        ownP50 - othersP50));
}
