#pragma once

#include "child_process.h"
#include "load_loop.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The length of a chat line the cases send.
inline constexpr std::size_t chatLineBytes = 60;

// One summary line of a case on standard output, at once.
inline void report(const std::string& line)
{
    std::printf("chat_server %s\n", line.c_str());
    std::fflush(stdout);
}

// printf-style text for a summary line.
inline std::string format(const char* pattern, auto... values)
{
    char text[512];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

// What every load case needs to know about the servers it starts.
struct LoadSetup {
    std::string serverProgram;
    std::string redisProgram;
    // Whether the server takes the limits options (today's server takes only --address and --port).
    bool serverHasLimits = false;
    std::string logDir;
    int seconds = 10;
    int neverReadsSeconds = 60;
    std::vector<int> broadcastClients { 1000, 3000 };
    int idleClients = 10000;
    double fanoutLinesPerSecond = 350;
};

// A chat server instance under test: started on a free port, measured from outside.
class ServerUnderTest {
public:
    // Extra options are passed only to a server that takes them.
    bool start(const LoadSetup& setup, const std::string& name, const std::vector<std::string>& limitOptions = {});
    int port() const { return m_port; }
    ChildProcess& process() { return m_process; }

private:
    ChildProcess m_process;
    int m_port = 0;
};

// Latencies in milliseconds, and order per sender, as sampled clients see timed lines.
class LineClock {
public:
    // A timed line: "t<send ns> s<sender> q<sequence> " then padding up to `size` bytes.
    static std::string line(int sender, std::uint64_t sequence, size_t size);
    // Takes a received payload; lines that are not timed are ignored.
    void take(const LoadClient& client, std::string_view payload, std::int64_t atNs);
    void clear() { m_ms.clear(); }

    const std::vector<double>& ms() const { return m_ms; }
    std::uint64_t outOfOrder() const { return m_outOfOrder; }

private:
    std::vector<double> m_ms;
    std::map<std::pair<int, int>, std::uint64_t> m_lastSequence;
    std::uint64_t m_outOfOrder = 0;
};

// CPU use of the generator and of the servers over one measured phase, in per cent of a core.
class CpuMeter {
public:
    explicit CpuMeter(std::vector<ChildProcess*> servers);
    std::string figures() const;

private:
    std::vector<ChildProcess*> m_servers;
    std::vector<double> m_serverStart;
    double m_ownStart;
    std::int64_t m_startNs;
};

std::string percentiles(const std::vector<double>& ms);

void runIdleCase(const LoadSetup& setup);
void runBroadcastCase(const LoadSetup& setup, int clients);
void runFanoutCase(const LoadSetup& setup);
void runOwnLinesCase(const LoadSetup& setup);
void runFloodCase(const LoadSetup& setup);
void runNeverReadsCase(const LoadSetup& setup);
void runRedisCase(const LoadSetup& setup);
