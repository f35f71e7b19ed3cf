#pragma once

#include <QtGlobal>

#include <chrono>

// What one chat server instance allows each client and all of them together. The defaults are
// what an operator gets without options; tests shorten the times to keep themselves quick.
struct ServerLimits {
    // Connections past this are told the server is full and closed.
    int maxConnections = 10000;
    // A larger text message closes its sender's connection (close code 1009) and reaches nobody.
    qint64 maxLineBytes = 1024 * 1024;
    // Bytes queued for one client but not yet taken by its network connection. A client whose
    // backlog has passed this when the next line is queued is dropped, so one reader that
    // stops reading costs at most this much (plus the line that found it full).
    qint64 maxUnsentBytes = 1024 * 1024;
    // Each client's token bucket: lines per second on average, and how many may come at once.
    double linesPerSecond = 20.0;
    int lineBurst = 40;
    // A client silent for pingInterval is pinged; one that has not answered pingTimeout later
    // is taken for dead and dropped.
    std::chrono::milliseconds pingInterval { 30000 };
    std::chrono::milliseconds pingTimeout { 15000 };
    // The operator log shows line texts and nicknames only when asked to.
    bool logContents = false;
};
