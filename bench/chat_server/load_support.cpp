/*
 * Supplies what the load cases share: starting a server on a free port, timing lines from send to
 * receipt, and reporting processor use and latency as key=value text. LineClock writes the send
 * time into the line itself, so take can work out the latency from the payload alone, with no
 * table of lines in flight.
 */
#include "load_cases.h"

#include "../stats.h"

#include <cstdio>
#include <cstdlib>

bool ServerUnderTest::start(const LoadSetup& setup, const std::string& name, const std::vector<std::string>& limitOptions)
{
    m_port = freePort();
    std::vector<std::string> arguments { "--address", "127.0.0.1", "--port", std::to_string(m_port) };
    if (setup.serverHasLimits)
        arguments.insert(arguments.end(), limitOptions.begin(), limitOptions.end());
    const std::string log = setup.logDir + "/" + name + ".log";
    // Success means the port answered within ten seconds, not just that the process was launched.
    if (!m_process.start(setup.serverProgram, arguments, log) || !waitForPort(m_port, 10000)) {
        std::fprintf(stderr, "tunnix-chat-load: %s did not start; see %s\n", setup.serverProgram.c_str(), log.c_str());
        return false;
    }
    return true;
}

std::string LineClock::line(int sender, std::uint64_t sequence, size_t size)
{
    char stamp[80];
    std::snprintf(stamp, sizeof stamp, "t%lld s%d q%llu ", (long long)nowNs(), sender, (unsigned long long)sequence);
    std::string text(stamp);
    // Dots fill the line up to size; a stamp already longer than size is left whole, so the result
    // can exceed it.
    if (text.size() < size)
        text.append(size - text.size(), '.');
    return text;
}

void LineClock::take(const LoadClient& client, std::string_view payload, std::int64_t atNs)
{
    if (payload.empty() || payload[0] != 't')
        return;
    // Copied because sscanf needs a terminated string, and cut to 64 characters, which holds the
    // longest stamp without copying the filler.
    const std::string text(payload.substr(0, std::min<size_t>(payload.size(), 64)));
    long long sentNs = 0;
    int sender = 0;
    unsigned long long sequence = 0;
    if (std::sscanf(text.c_str(), "t%lld s%d q%llu", &sentNs, &sender, &sequence) != 3)
        return;
    m_ms.push_back(double(atNs - sentNs) / 1e6);
    // Order is kept per receiving socket and sender. A new entry starts at 0, so a first line
    // numbered 0 would count as out of order. Gaps do not count: 1, 3, 2, 4 adds one, for the 2.
    std::uint64_t& last = m_lastSequence[{ client.fd, sender }];
    if (sequence <= last)
        ++m_outOfOrder;
    last = sequence;
}

CpuMeter::CpuMeter(std::vector<ChildProcess*> servers)
    : m_servers(std::move(servers))
    , m_ownStart(ownCpuSeconds())
    , m_startNs(nowNs())
{
    for (ChildProcess* server : m_servers)
        m_serverStart.push_back(server->cpuSeconds());
}

std::string CpuMeter::figures() const
{
    const double wall = double(nowNs() - m_startNs) / 1e9;
    std::string text;
    for (size_t i = 0; i < m_servers.size(); ++i) {
        // The share is of one core: 3 processor seconds over 2 seconds of wall time print as 150.
        // Servers are numbered from 1, and only when there are several.
        const double used = m_servers[i]->cpuSeconds() - m_serverStart[i];
        char field[64];
        std::snprintf(field, sizeof field, "server%s_cpu_pct=%.0f ", m_servers.size() > 1 ? std::to_string(i + 1).c_str() : "",
            100.0 * used / wall);
        text += field;
    }
    char own[64];
    std::snprintf(own, sizeof own, "generator_cpu_pct=%.0f", 100.0 * (ownCpuSeconds() - m_ownStart) / wall);
    return text + own;
}

std::string percentiles(const std::vector<double>& ms)
{
    char text[160];
    std::snprintf(text, sizeof text, "samples=%zu p50_ms=%.1f p99_ms=%.1f max_ms=%.1f", ms.size(), Stats::percentile(ms, 0.5),
        Stats::percentile(ms, 0.99), Stats::maximum(ms));
    return text;
}
