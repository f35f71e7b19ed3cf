#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A program the load generator starts and measures: a chat server instance or redis-server.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { stop(); }

    // Starts the program with its standard output and error going to logPath.
    bool start(const std::string& program, const std::vector<std::string>& arguments, const std::string& logPath);
    // Ends it (SIGTERM, then SIGKILL after a while) and waits for it.
    void stop();
    bool running();
    pid_t pid() const { return m_pid; }

    // Resident memory from /proc, or -1 when it cannot be read.
    long rssKiB() const;
    // User and system CPU time used so far, from /proc.
    double cpuSeconds() const;

private:
    pid_t m_pid = -1;
};

// A loopback port nothing listens on right now.
int freePort();
// Waits until something accepts TCP connections on 127.0.0.1:port.
bool waitForPort(int port, int timeoutMs);
// The load generator's own CPU time so far.
double ownCpuSeconds();
