/*
 * Puts chat servers under three kinds of strain and prints a summary line for each. A case starts
 * its own server processes, connects clients through a LoadLoop and sends as many lines as the
 * time since the start calls for, while the loop runs. Two cases gather latencies in a LineClock
 * through onText, set before the clients connect; the third watches the server's memory instead.
 * Processes stop when the case's local objects are destroyed.
 */
#include "load_cases.h"

#include "../stats.h"

#include <algorithm>
#include <cstdio>
#include <thread>

// The cases where a client misbehaves or a second instance joins: a flooder, a client that
// never reads, and two instances through Redis.

namespace {

// Quiet senders (clients 1 to 5) send two timed lines a second each for `seconds`; when a
// flooder is given, it sends as fast as the target rate allows meanwhile. Returns the lines the
// flooder got out.
std::uint64_t quietPhase(LoadLoop& loop, double seconds, LoadClient* flooder, double floodRate, std::uint64_t* quietSent)
{
    // Lines due are counted from this start, so what a slow pass misses is sent in a later one.
    const std::int64_t start = nowNs();
    const std::int64_t end = start + std::int64_t(seconds * 1e9);
    std::uint64_t flooded = 0;
    std::uint64_t sentHere = 0;
    const std::string floodLine = "flood " + std::string(40, '~');
    loop.runUntil([&] {
        const std::int64_t now = nowNs();
        const double elapsed = double(now - start) / 1e9;
        for (; double(sentHere) < elapsed * 10.0; ++sentHere) {
            // The running count picks the sender and, once raised, is the sequence number: counts
            // 0, 4 and 5 give senders 1, 5 and 1. As it runs on from one phase to the next, a
            // sender's numbers keep rising, though by five at a time.
            const int sender = 1 + int(*quietSent % 5);
            ++*quietSent;
            loop.send(loop.clients()[size_t(sender)], LineClock::line(sender, *quietSent, chatLineBytes));
        }
        if (flooder) {
            const auto due = std::uint64_t(elapsed * floodRate);
            // One pass asks for at most 256 lines, so the loop soon gets its turn again, and the
            // rest stays due. At 44000 a second, a pass 10 ms after the last owes 440 and leaves
            // 184 for later.
            if (due > flooded)
                flooded += std::uint64_t(loop.sendAsMuchAs(*flooder, floodLine, int(std::min<std::uint64_t>(due - flooded, 256))));
        }
        return now >= end;
    },
        int(seconds * 1000) + 1000);
    return flooded;
}

} // namespace

// Times the quiet senders alone for 5 s, then again while client 0 floods, and sets the two 99th
// percentiles against each other. Nothing is reported when the server does not start.
void runFloodCase(const LoadSetup& setup)
{
    constexpr int clients = 100;
    constexpr double floodRate = 44000;
    ServerUnderTest server;
    if (!server.start(setup, "flood"))
        return;
    LoadLoop loop;
    LineClock clock;
    loop.onText = [&](LoadClient& client, std::string_view payload, std::int64_t at) { clock.take(client, payload, at); };
    loop.connect(clients, server.port(), 0.2, 60000);
    // The flooder's own view is left out of the figures and, further down, out of the expected
    // count.
    loop.clients()[0].sampled = false;

    std::uint64_t quietSent = 0;
    quietPhase(loop, 5, nullptr, 0, &quietSent);
    loop.runFor(500);
    // A copy, since clear() empties the vector that ms() refers to.
    const std::vector<double> quiet = clock.ms();
    clock.clear();

    long peakRss = server.process().rssKiB();
    const std::uint64_t sentBefore = quietSent;
    const CpuMeter cpu({ &server.process() });
    const std::uint64_t flooded = quietPhase(loop, setup.seconds, &loop.clients()[0], floodRate, &quietSent);
    peakRss = std::max(peakRss, server.process().rssKiB());
    const std::string cpuFigures = cpu.figures();
    // The flood has stopped; what is still queued gets a while to arrive, then counts as late.
    const auto sampled = size_t(std::count_if(loop.clients().begin(), loop.clients().end(),
        [](const LoadClient& client) { return client.sampled; }));
    // Each quiet line should reach each sampled client: 100 lines and 19 such clients make 1900
    // samples, and what is missing after the wait is reported as late.
    const size_t sampledQuietExpected = size_t(quietSent - sentBefore) * sampled;
    loop.runUntil([&] {
        peakRss = std::max(peakRss, server.process().rssKiB());
        return clock.ms().size() >= sampledQuietExpected;
    },
        30000);
    const double quietP99 = Stats::percentile(quiet, 0.99);
    const double floodP99 = Stats::percentile(clock.ms(), 0.99);
    report(format("flood clients=%d flooder_lines=%llu (%.0f a second) quiet_p50_ms=%.1f quiet_p99_ms=%.1f "
                  "others_p50_ms=%.1f others_p99_ms=%.1f late=%zu ratio_p99=%.1f peak_rss_mib=%.0f %s "
                  "(goal others' p99 within 2 x quiet)",
        clients, (unsigned long long)flooded, double(flooded) / setup.seconds, Stats::percentile(quiet, 0.5), quietP99,
        Stats::percentile(clock.ms(), 0.5), floodP99,
        sampledQuietExpected > clock.ms().size() ? sampledQuietExpected - clock.ms().size() : size_t(0),
        quietP99 > 0 ? floodP99 / quietP99 : 0.0, double(peakRss) / 1024, cpuFigures.c_str()));
}

// Reads the server's memory once a second while 16 clients send lines that one more client does
// not read, to show whether the backlog for it grows.
void runNeverReadsCase(const LoadSetup& setup)
{
    constexpr int readers = 20;
    constexpr int senders = 16;
    constexpr size_t lineBytes = 5000;
    ServerUnderTest server;
    if (!server.start(setup, "never-reads"))
        return;
    LoadLoop loop;
    loop.connect(readers, server.port(), 0.0, 60000);
    loop.connect(1, server.port(), 0.0, 10000);
    LoadClient& stuck = loop.clients().back();
    loop.stopReading(stuck);
    const long startRss = server.process().rssKiB();
    long maxRss = startRss;
    const std::int64_t start = nowNs();
    std::uint64_t sent = 0;
    const std::string filler(lineBytes, 'r');
    std::vector<std::string> samples;
    for (int second = 1; second <= setup.neverReadsSeconds; ++second) {
        loop.runUntil([&] {
            const double elapsed = double(nowNs() - start) / 1e9;
            // 16 senders at 20 lines a second make 320 lines, or 1562.5 KiB, a second for each
            // client.
            for (; double(sent) < elapsed * senders * 20.0; ++sent)
                loop.send(loop.clients()[sent % senders], filler);
            return nowNs() - start >= std::int64_t(second) * 1'000'000'000;
        },
            2000);
        const long rss = server.process().rssKiB();
        maxRss = std::max(maxRss, rss);
        if (second % 10 == 0)
            samples.push_back(std::to_string(second) + "s:" + std::to_string(rss / 1024));
    }
    std::string trace;
    for (const std::string& sample : samples)
        trace += (trace.empty() ? "" : ",") + sample;
    // Taken before the stuck client reads again, as that would let the backlog drain.
    const long endRss = server.process().rssKiB();
    // A connection the server has ended still holds the backlog before its end, so the client
    // reads again to find out whether it was dropped.
    loop.resumeReading(stuck);
    const bool ended = loop.runUntil([&] { return stuck.state == LoadClient::State::closed; }, 20000);
    report(format("never_reads seconds=%d meant_for_it_kib_per_s=%.0f rss_start_mib=%.1f rss_max_mib=%.1f "
                  "rss_end_mib=%.1f rss_mib_by_time=%s dropped=%s (goal flat)",
        setup.neverReadsSeconds, senders * 20.0 * lineBytes / 1024, double(startRss) / 1024, double(maxRss) / 1024,
        double(endRss) / 1024, trace.c_str(), ended ? "yes" : "no"));
}

// Checks that lines sent on one instance reach the clients of both: each of the 1000 clients
// should receive each line sent.
void runRedisCase(const LoadSetup& setup)
{
    if (!setup.serverHasLimits) {
        report("redis skipped: this server has no --redis");
        return;
    }
    // Declared before the two servers and so stopped after them, since locals are destroyed in
    // reverse order.
    ChildProcess redis;
    const int redisPort = freePort();
    if (!redis.start(setup.redisProgram,
            { "--port", std::to_string(redisPort), "--bind", "127.0.0.1", "--save", "", "--appendonly", "no" },
            setup.logDir + "/redis.log")
        || !waitForPort(redisPort, 10000)) {
        report("redis skipped: redis-server did not start (is it installed?)");
        return;
    }
    const std::string redisAddress = "127.0.0.1:" + std::to_string(redisPort);
    ServerUnderTest first;
    ServerUnderTest second;
    if (!first.start(setup, "redis-1", { "--redis", redisAddress }) || !second.start(setup, "redis-2", { "--redis", redisAddress }))
        return;
    LoadLoop loop;
    LineClock clock;
    loop.onText = [&](LoadClient& client, std::string_view payload, std::int64_t at) { clock.take(client, payload, at); };
    // The order of the two calls decides the indexes: 0 to 499 are on the first instance, 500 to
    // 999 on the second.
    loop.connect(500, first.port(), 0.1, 60000);
    loop.connect(500, second.port(), 0.1, 60000);
    // Five senders on each instance, ten lines a second each.
    const std::vector<size_t> senders { 0, 1, 2, 3, 4, 500, 501, 502, 503, 504 };
    const CpuMeter cpu({ &first.process(), &second.process(), &redis });
    const std::int64_t start = nowNs();
    std::uint64_t sent = 0;
    std::vector<std::uint64_t> sequences(senders.size(), 0);
    const std::int64_t end = start + std::int64_t(setup.seconds) * 1'000'000'000;
    loop.runUntil([&] {
        const std::int64_t now = nowNs();
        // The cap at end keeps a late last pass from sending more than the planned 100 lines a
        // second, 1000 in 10 s.
        const auto due = std::uint64_t(double(std::min(now, end) - start) / 1e9 * 100.0);
        for (; sent < due; ++sent) {
            // This is a place in senders, not a client index: with sent at 7, the line goes out
            // from client 502 under sender number 7.
            const size_t which = sent % senders.size();
            loop.send(loop.clients()[senders[which]], LineClock::line(int(which), ++sequences[which], chatLineBytes));
        }
        return now >= end;
    },
        setup.seconds * 1000 + 1000);
    const std::string cpuFigures = cpu.figures();
    loop.runUntil([&] {
        return std::all_of(loop.clients().begin(), loop.clients().end(),
            [&](const LoadClient& client) { return client.frames >= sent; });
    },
        20000);
    std::uint64_t missing = 0;
    for (const LoadClient& client : loop.clients())
        missing += sent > client.frames ? sent - client.frames : 0;
    report(format("redis instances=2 clients=1000 lines=%llu %s lost=%llu out_of_order=%llu %s "
                  "(server3 is redis-server; goal p99 80 ms, none lost, order kept)",
        (unsigned long long)sent, percentiles(clock.ms()).c_str(), (unsigned long long)missing,
        (unsigned long long)clock.outOfOrder(), cpuFigures.c_str()));
}
