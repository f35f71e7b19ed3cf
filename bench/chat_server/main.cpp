/*
 * Turns the command line into a LoadSetup, prepares the process and its log folder, asks the
 * server which options it knows, and then runs the chosen cases one after another. Everything the
 * cases read from the setup is filled in before the first one starts. Bad usage ends with code 2
 * before any server is launched.
 */
#include "load_cases.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <sys/resource.h>

// tunnix-chat-load: a load generator for tunnix-chat-server, on this machine only (loopback).
// It starts the server itself for each case, drives it with lean WebSocket clients from one
// epoll loop, and prints one summary line per case.

namespace {

// The defaults named here for the redis program and the log folder are set in main, the others in
// LoadSetup; the text has to be changed along with them.
const char* usage = R"(usage: tunnix-chat-load --server PATH [options] [CASE...]

Cases (all by default): idle broadcast fanout own-lines flood never-reads redis

Options:
  --server PATH          the tunnix-chat-server to measure (required)
  --redis-server PATH    redis-server for the redis case (default: redis-server on PATH)
  --seconds N            length of the fanout, flood and redis phases (default 10)
  --never-reads-seconds N  length of the never-reads case (default 60)
  --idle-clients N       connections of the idle case (default 10000)
  --broadcast-clients N,M  crowd sizes of the broadcast case (default 1000,3000)
  --fanout-rate N        lines a second offered by the fanout case's 10 senders (default 350)
  --log-dir DIR          where the servers' output goes (default /tmp/tunnix-chat-load)
)";

// Whether the server takes the limits options, as today's server does not.
bool serverHasLimits(const std::string& program)
{
    // Runs the program once through the shell, just for its help text. Its stderr is discarded, so
    // only what it prints on standard output counts.
    const std::string command = "'" + program + "' --help 2>/dev/null";
    FILE* help = popen(command.c_str(), "r");
    if (!help)
        return false;
    std::string text;
    char buffer[4096];
    // Reads to the end of the output, since the help may be longer than one buffer.
    while (size_t got = std::fread(buffer, 1, sizeof buffer, help))
        text.append(buffer, got);
    pclose(help);
    return text.find("--max-unsent") != std::string::npos;
}

// Each client and each server connection is a descriptor: raise the soft limit to the hard one
// (the servers started from here inherit it).
void raiseDescriptorLimit()
{
    rlimit limit {};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// "1000,3000" gives 1000 and 3000. An item that is not a number becomes 0, and an empty text gives
// an empty list, with which the broadcast case does not run at all.
std::vector<int> numbers(const std::string& text)
{
    std::vector<int> values;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ','))
        values.push_back(std::atoi(item.c_str()));
    return values;
}

} // namespace

int main(int argc, char** argv)
{
    LoadSetup setup;
    setup.redisProgram = "redis-server";
    setup.logDir = "/tmp/tunnix-chat-load";
    std::set<std::string> cases;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // An option that is last on the line has no value, matches none of the branches that need
        // one, and ends in the usage text.
        const bool hasValue = i + 1 < argc;
        if (option == "--server" && hasValue)
            setup.serverProgram = argv[++i];
        else if (option == "--redis-server" && hasValue)
            setup.redisProgram = argv[++i];
        else if (option == "--seconds" && hasValue)
            setup.seconds = std::max(1, std::atoi(argv[++i]));
        else if (option == "--never-reads-seconds" && hasValue)
            setup.neverReadsSeconds = std::max(1, std::atoi(argv[++i]));
        else if (option == "--idle-clients" && hasValue)
            setup.idleClients = std::max(1, std::atoi(argv[++i]));
        else if (option == "--broadcast-clients" && hasValue)
            setup.broadcastClients = numbers(argv[++i]);
        else if (option == "--fanout-rate" && hasValue)
            setup.fanoutLinesPerSecond = std::atof(argv[++i]);
        else if (option == "--log-dir" && hasValue)
            setup.logDir = argv[++i];
        else if (option.rfind("--", 0) != 0)
            cases.insert(option);
        else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    if (setup.serverProgram.empty()) {
        std::fputs(usage, stderr);
        return 2;
    }
    // A name containing a slash is used as given. A bare name is replaced by the first match in
    // these folders, and stays bare if none has it.
    if (setup.redisProgram.find('/') == std::string::npos) {
        for (const char* folder : { "/usr/bin/", "/usr/local/bin/", "/usr/sbin/" }) {
            if (std::filesystem::exists(folder + setup.redisProgram)) {
                setup.redisProgram = folder + setup.redisProgram;
                break;
            }
        }
    }
    // A write to a pipe or socket whose reader is gone then fails with an error instead of ending
    // the whole run.
    std::signal(SIGPIPE, SIG_IGN);
    // Has to come before the first case, because a server takes its descriptor limit at launch.
    raiseDescriptorLimit();
    std::filesystem::create_directories(setup.logDir);
    setup.serverHasLimits = serverHasLimits(setup.serverProgram);
    std::printf("# server %s (%s), logs in %s\n", setup.serverProgram.c_str(),
        setup.serverHasLimits ? "with limits options" : "without limits options: today's server", setup.logDir.c_str());

    // Without names every case runs. Naming even one leaves out the rest, and the order stays the
    // one below whatever the order or repetition on the command line.
    auto wanted = [&](const char* name) { return cases.empty() || cases.count(name) > 0; };
    if (wanted("idle"))
        runIdleCase(setup);
    if (wanted("broadcast")) {
        for (const int clients : setup.broadcastClients)
            runBroadcastCase(setup, clients);
    }
    if (wanted("fanout"))
        runFanoutCase(setup);
    if (wanted("own-lines"))
        runOwnLinesCase(setup);
    if (wanted("flood"))
        runFloodCase(setup);
    if (wanted("never-reads"))
        runNeverReadsCase(setup);
    if (wanted("redis"))
        runRedisCase(setup);
    return 0;
}
