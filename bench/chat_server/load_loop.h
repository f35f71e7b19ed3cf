#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Nanoseconds on the monotonic clock; the same clock stamps a line when it is sent and when it
// arrives, so a latency is a plain difference.
std::int64_t nowNs();

// A WebSocket client made lean for load: a non-blocking socket, a hand-written handshake and a
// frame walker that skips payloads unless the client is one of the few that read them.
struct LoadClient {
    enum class State { connecting,
        handshaking,
        open,
        closed };

    int fd = -1;
    int port = 0;
    State state = State::connecting;
    // Sampled clients hand each text payload to the loop's onText; the others only count.
    bool sampled = false;
    // A client that stops reading after its handshake (the loop only watches for its end).
    bool neverReads = false;
    std::uint64_t frames = 0;
    std::uint64_t bytes = 0;
    // For sampled clients: when the bytes last read had arrived in the socket (the system's
    // receive stamp, on the monotonic clock), so that a latency can leave out how long this
    // one loop took to come round to the client.
    std::int64_t arrivedNs = 0;
    // Whether epoll reports it writable (asked for only while output waits).
    bool watchingWrite = true;

    // Frame walking state: the header read so far, and what is left of the current payload.
    std::string header;
    std::uint64_t payloadLeft = 0;
    int opcode = 0;
    std::string payload;
    std::string handshakeReply;
    std::string out;
};

// One epoll loop driving many LoadClients against servers on 127.0.0.1.
class LoadLoop {
public:
    LoadLoop();
    ~LoadLoop();
    LoadLoop(const LoadLoop&) = delete;
    LoadLoop& operator=(const LoadLoop&) = delete;

    // Opens `count` more clients to the port, a bounded number of handshakes at a time (the
    // server's listen backlog is small). Returns how many reached the open state in time.
    int connect(int count, int port, double sampledShare, int timeoutMs);
    // Sends one text line (a masked frame, as a client must). False when it cannot be queued.
    bool send(LoadClient& client, std::string_view text);
    // Writes as many copies of the frame as the socket takes now without blocking; for the
    // flooder. Returns how many went out whole.
    int sendAsMuchAs(LoadClient& client, std::string_view text, int most);
    // Runs the loop until the predicate holds or the time is up; true when it holds.
    bool runUntil(const std::function<bool()>& done, int timeoutMs);
    void runFor(int ms);
    // From now on the client reads nothing; only the end of its connection is noticed.
    void stopReading(LoadClient& client);
    void resumeReading(LoadClient& client);
    void closeAll();

    std::vector<LoadClient>& clients() { return m_clients; }
    std::uint64_t totalFrames() const;

    // Called for each text frame a sampled client receives, with the time it was read.
    std::function<void(LoadClient&, std::string_view payload, std::int64_t atNs)> onText;

private:
    void startConnect(size_t index);
    void handleEvent(size_t index, std::uint32_t events);
    void readFrom(LoadClient& client);
    void walkFrames(LoadClient& client, const char* data, size_t size, std::int64_t atNs);
    void finishFrame(LoadClient& client, std::int64_t atNs);
    void flushOut(LoadClient& client);
    void watch(size_t index, bool wantWrite);
    void markClosed(LoadClient& client);
    void pollOnce(int timeoutMs);

    int m_epoll = -1;
    std::vector<LoadClient> m_clients;
    int m_handshaking = 0;
};
