/*
 * Opens loopback WebSocket connections in bulk and moves their traffic through one epoll set, on
 * the caller's thread and without locks. A client goes from connecting through handshaking to open
 * and ends closed; m_handshaking, raised at the start and lowered when a handshake ends, is how
 * connect paces itself. Incoming bytes pass from readFrom through walkFrames to finishFrame, while
 * outgoing bytes wait in client.out until flushOut can write them. Reading happens only while
 * connect, runUntil or runFor is polling. Clients are found by their index in m_clients, so a
 * reference passed in must be to an element of that vector.
 */
#include "load_loop.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Handshakes under way at once: the server's listen backlog drops SYNs past it, and a dropped
// SYN costs a second.
constexpr int handshakesAtOnce = 40;

// The same key serves every client: readFrom checks only the status line of the reply and does not
// compare the accept hash.
const std::string upgradeRequest = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                                   "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                   "Sec-WebSocket-Version: 13\r\n\r\n";

// A client frame with the mask bit set and a zero mask, which leaves the payload as it is.
std::string maskedFrame(int opcode, std::string_view payload)
{
    std::string frame;
    // The longest header is 14 bytes: two fixed, eight of extended length and four of mask.
    frame.reserve(payload.size() + 14);
    frame.push_back(char(0x80 | opcode));
    const std::uint64_t length = payload.size();
    // The length takes the shortest of three forms, big-endian when extended. A text payload of
    // 300 bytes gives 0x81 0xFE 0x01 0x2C: 126 with the mask bit, then 1 * 256 + 44.
    if (length < 126) {
        frame.push_back(char(0x80 | length));
    } else if (length <= 0xFFFF) {
        frame.push_back(char(0x80 | 126));
        frame.push_back(char(length >> 8));
        frame.push_back(char(length & 0xFF));
    } else {
        frame.push_back(char(0x80 | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.push_back(char((length >> shift) & 0xFF));
    }
    frame.append(4, '\0');
    frame.append(payload);
    return frame;
}

// Bytes of a server frame's header once its first two bytes are known.
size_t headerSize(const std::string& start)
{
    // Needs at least two bytes in start. An unmasked frame with length code 126 gives 2 + 2 = 4,
    // one with code 127 gives 2 + 8 = 10.
    const int length = start[1] & 0x7F;
    return 2 + (length == 126 ? 2 : length == 127 ? 8
                                                  : 0)
        + ((start[1] & 0x80) ? 4 : 0);
}

// The system stamps received bytes on the real-time clock: the difference to the monotonic
// clock, taken once, turns a stamp into the clock the lines carry.
std::int64_t realtimeMinusMonotonicNs()
{
    timespec real {};
    timespec mono {};
    clock_gettime(CLOCK_REALTIME, &real);
    clock_gettime(CLOCK_MONOTONIC, &mono);
    return (std::int64_t(real.tv_sec) - std::int64_t(mono.tv_sec)) * 1'000'000'000 + (real.tv_nsec - mono.tv_nsec);
}

// Reads like recv, and for a sampled client also the system's stamp of when the bytes arrived.
ssize_t receive(LoadClient& client, char* buffer, size_t size)
{
    if (!client.sampled)
        return recv(client.fd, buffer, size, 0);
    // Set by the first sampled read and shared by all clients, so every stamp is shifted by the
    // same amount.
    static const std::int64_t offsetNs = realtimeMinusMonotonicNs();
    iovec part { buffer, size };
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    msghdr message {};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = recvmsg(client.fd, &message, 0);
    // Control data is looked at only when bytes were read; without a stamp among it, arrivedNs
    // keeps its earlier value.
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); got > 0 && header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_TIMESTAMPNS) {
            timespec stamp {};
            std::memcpy(&stamp, CMSG_DATA(header), sizeof stamp);
            client.arrivedNs = std::int64_t(stamp.tv_sec) * 1'000'000'000 + stamp.tv_nsec - offsetNs;
        }
    }
    return got;
}

} // namespace

std::int64_t nowNs()
{
    timespec time {};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

LoadLoop::LoadLoop()
    : m_epoll(epoll_create1(EPOLL_CLOEXEC))
{
}

LoadLoop::~LoadLoop()
{
    closeAll();
    close(m_epoll);
}

int LoadLoop::connect(int count, int port, double sampledShare, int timeoutMs)
{
    const size_t first = m_clients.size();
    // Growing the vector may move the clients, so references taken before this call no longer
    // hold. The epoll entries carry indices, which stay right.
    m_clients.resize(first + size_t(count));
    // A share of 0.1 samples every tenth client of this batch, starting with its first; a share
    // above 1 is held to every client, and zero or less samples none.
    const int sampleEvery = sampledShare > 0 ? std::max(1, int(1.0 / sampledShare)) : 0;
    for (size_t i = first; i < m_clients.size(); ++i) {
        m_clients[i].port = port;
        m_clients[i].sampled = sampleEvery > 0 && (i - first) % size_t(sampleEvery) == 0;
    }
    size_t next = first;
    const std::int64_t deadline = nowNs() + std::int64_t(timeoutMs) * 1'000'000;
    auto opened = [&] {
        int open = 0;
        for (size_t i = first; i < m_clients.size(); ++i)
            open += m_clients[i].state == LoadClient::State::open ? 1 : 0;
        return open;
    };
    // Each round fills the free handshake slots, then polls so that some can finish or fail. At
    // the deadline, handshakes under way are left registered and may still open during later
    // polling, but they are not in the returned count.
    while (nowNs() < deadline) {
        while (next < m_clients.size() && m_handshaking < handshakesAtOnce)
            startConnect(next++);
        if (next == m_clients.size() && m_handshaking == 0)
            break;
        pollOnce(10);
    }
    return opened();
}

// The connect call returns before the connection is made, so its result is not looked at here:
// success shows up as writability in handleEvent, failure as an error on the socket.
void LoadLoop::startConnect(size_t index)
{
    LoadClient& client = m_clients[index];
    client.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(client.fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (client.sampled)
        setsockopt(client.fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(client.port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(client.fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Queued before the connection exists; the first writable event makes flushOut send it. Asking
    // for EPOLLOUT below matches the initial true of watchingWrite, which watch relies on.
    client.out = upgradeRequest;
    ++m_handshaking;
    epoll_event event {};
    event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP;
    event.data.u64 = index;
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, client.fd, &event);
}

bool LoadLoop::send(LoadClient& client, std::string_view text)
{
    if (client.state != LoadClient::State::open)
        return false;
    // When output is already waiting, the frame only joins the queue behind it, as a direct write
    // would break into the frame ahead. True means accepted, not delivered: the flush itself may
    // find the connection gone.
    const bool wasEmpty = client.out.empty();
    client.out += maskedFrame(0x1, text);
    if (wasEmpty)
        flushOut(client);
    return true;
}

int LoadLoop::sendAsMuchAs(LoadClient& client, std::string_view text, int most)
{
    // Waiting output must go first, so nothing is written until flushOut has emptied it.
    if (client.state != LoadClient::State::open || !client.out.empty())
        return 0;
    const std::string frame = maskedFrame(0x1, text);
    std::string chunk;
    for (int i = 0; i < most; ++i)
        chunk += frame;
    const ssize_t written = ::send(client.fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
    if (written <= 0)
        return 0;
    // A partly written frame is finished later, so the stream stays whole.
    const size_t whole = size_t(written) / frame.size();
    // With frames of 100 bytes and 250 written, whole is 2 and partial is 50: the last 50 bytes of
    // the third frame are queued, and that frame is not in the returned count.
    const size_t partial = size_t(written) % frame.size();
    if (partial != 0) {
        client.out = frame.substr(partial);
        const size_t index = size_t(&client - m_clients.data());
        watch(index, true);
    }
    return int(whole);
}

bool LoadLoop::runUntil(const std::function<bool()>& done, int timeoutMs)
{
    const std::int64_t deadline = nowNs() + std::int64_t(timeoutMs) * 1'000'000;
    // The predicate is tested before the clock, so a condition that already holds gives true even
    // with a timeout of zero. It is tested again after each poll of at most about a millisecond.
    while (!done()) {
        if (nowNs() >= deadline)
            return false;
        pollOnce(1);
    }
    return true;
}

void LoadLoop::runFor(int ms)
{
    runUntil([] { return false; }, ms);
}

void LoadLoop::stopReading(LoadClient& client)
{
    client.neverReads = true;
    client.watchingWrite = false;
    epoll_event event {};
    // Without EPOLLIN, unread bytes raise no events and pile up in the socket's receive buffer,
    // while EPOLLRDHUP still tells of the peer closing.
    event.events = EPOLLRDHUP;
    event.data.u64 = size_t(&client - m_clients.data());
    epoll_ctl(m_epoll, EPOLL_CTL_MOD, client.fd, &event);
}

void LoadLoop::resumeReading(LoadClient& client)
{
    if (client.state != LoadClient::State::open)
        return;
    client.neverReads = false;
    // Set to the opposite of what is asked for next, so that watch does not return early and
    // really registers EPOLLIN again.
    client.watchingWrite = true;
    watch(size_t(&client - m_clients.data()), false);
}

void LoadLoop::closeAll()
{
    for (LoadClient& client : m_clients) {
        if (client.fd >= 0) {
            close(client.fd);
            client.fd = -1;
        }
        client.state = LoadClient::State::closed;
    }
}

std::uint64_t LoadLoop::totalFrames() const
{
    std::uint64_t total = 0;
    for (const LoadClient& client : m_clients)
        total += client.frames;
    return total;
}

void LoadLoop::pollOnce(int timeoutMs)
{
    epoll_event events[512];
    const int ready = epoll_wait(m_epoll, events, 512, timeoutMs);
    for (int i = 0; i < ready; ++i)
        handleEvent(size_t(events[i].data.u64), events[i].events);
}

void LoadLoop::handleEvent(size_t index, std::uint32_t events)
{
    LoadClient& client = m_clients[index];
    // An event fetched in the same batch may belong to a client that was closed while an earlier
    // one was handled.
    if (client.state == LoadClient::State::closed)
        return;
    // Closes on the event alone, since finding the end through readFrom would first drain the
    // bytes this client is meant to leave unread.
    if (client.neverReads && client.state == LoadClient::State::open) {
        if (events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR))
            markClosed(client);
        return;
    }
    // The first writable event ends the connecting state. If the connection failed, the write
    // below reports it and markClosed runs; a read that follows on the closed client changes
    // nothing more.
    if (client.state == LoadClient::State::connecting && (events & EPOLLOUT)) {
        client.state = LoadClient::State::handshaking;
    }
    if (events & EPOLLOUT)
        flushOut(client);
    if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))
        readFrom(client);
}

void LoadLoop::readFrom(LoadClient& client)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = receive(client, buffer, sizeof buffer);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
            markClosed(client);
            return;
        }
        if (got < 0)
            return;
        // One time stands for all frames completed by this read, taken before they are walked so
        // that the handling of earlier frames does not add to later ones.
        const std::int64_t at = nowNs();
        client.bytes += std::uint64_t(got);
        size_t offset = 0;
        if (client.state != LoadClient::State::open) {
            // The reply may come in pieces, so it is gathered until the blank line that ends the
            // HTTP header.
            client.handshakeReply.append(buffer, size_t(got));
            const size_t end = client.handshakeReply.find("\r\n\r\n");
            if (end == std::string::npos)
                continue;
            if (client.handshakeReply.rfind("HTTP/1.1 101", 0) != 0) {
                markClosed(client);
                return;
            }
            --m_handshaking;
            client.state = LoadClient::State::open;
            const size_t rest = client.handshakeReply.size() - (end + 4);
            // Frames may follow the reply in the same read. With 200 bytes read and 30 past the
            // blank line, offset is 170 and walking starts there.
            offset = size_t(got) - rest;
            client.handshakeReply.clear();
        }
        walkFrames(client, buffer + offset, size_t(got) - offset, at);
        // The socket is watched level-triggered: a short read took all there was, and asking
        // again would only cost a call that finds nothing, on the cores the server needs too.
        if (client.state == LoadClient::State::closed || size_t(got) < sizeof buffer)
            return;
    }
}

// Keeps its place in the client between calls, so a frame may be split anywhere, even inside its
// header. The header grows a byte at a time, because its full size is known only after the second
// byte.
void LoadLoop::walkFrames(LoadClient& client, const char* data, size_t size, std::int64_t atNs)
{
    while (size > 0) {
        if (client.payloadLeft == 0 && (client.header.size() < 2 || client.header.size() < headerSize(client.header))) {
            client.header.push_back(*data++);
            --size;
            if (client.header.size() < 2 || client.header.size() < headerSize(client.header))
                continue;
            const int lengthCode = client.header[1] & 0x7F;
            std::uint64_t length = std::uint64_t(lengthCode);
            if (lengthCode >= 126) {
                const int bytes = lengthCode == 126 ? 2 : 8;
                length = 0;
                // For 0x01 0x2C the length goes 0, 1, 300. The cast keeps bytes from 0x80 up from
                // being sign-extended.
                for (int i = 0; i < bytes; ++i)
                    length = (length << 8) | std::uint8_t(client.header[2 + i]);
            }
            client.opcode = client.header[0] & 0x0F;
            client.payloadLeft = length;
            client.payload.clear();
            if (length == 0)
                finishFrame(client, atNs);
            continue;
        }
        const size_t take = size_t(std::min<std::uint64_t>(client.payloadLeft, size));
        // Control frames are kept for unsampled clients too, as a pong must return the ping's
        // payload.
        if (client.sampled || client.opcode >= 0x8)
            client.payload.append(data, take);
        data += take;
        size -= take;
        client.payloadLeft -= take;
        if (client.payloadLeft == 0)
            finishFrame(client, atNs);
    }
}

void LoadLoop::finishFrame(LoadClient& client, std::int64_t atNs)
{
    // An empty header is what tells walkFrames to start on the next frame. Opcodes without a case
    // below, binary and continuation among them, are dropped uncounted.
    client.header.clear();
    switch (client.opcode) {
    case 0x1:
        ++client.frames;
        // The view given to onText points into client.payload, which is cleared once the next
        // frame's header is complete.
        if (client.sampled && onText)
            onText(client, client.payload, atNs);
        break;
    case 0x8:
        markClosed(client);
        break;
    case 0x9: {
        const bool wasEmpty = client.out.empty();
        client.out += maskedFrame(0xA, client.payload);
        if (wasEmpty)
            flushOut(client);
        break;
    }
    default:
        break;
    }
}

void LoadLoop::flushOut(LoadClient& client)
{
    if (client.fd < 0)
        return;
    // Writes until the queue is empty or the socket is full; what is left stays in out, and
    // writability is watched only for as long as something does.
    while (!client.out.empty()) {
        const ssize_t written = ::send(client.fd, client.out.data(), client.out.size(), MSG_NOSIGNAL);
        if (written < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                markClosed(client);
            break;
        }
        client.out.erase(0, size_t(written));
    }
    const size_t index = size_t(&client - m_clients.data());
    if (client.state != LoadClient::State::closed)
        watch(index, !client.out.empty());
}

void LoadLoop::watch(size_t index, bool wantWrite)
{
    LoadClient& client = m_clients[index];
    // Skips the system call when nothing changes, which is the usual case for a send that goes out
    // at once.
    if (client.watchingWrite == wantWrite)
        return;
    client.watchingWrite = wantWrite;
    epoll_event event {};
    event.events = (client.neverReads && client.state == LoadClient::State::open ? 0u : std::uint32_t(EPOLLIN))
        | EPOLLRDHUP | (wantWrite ? std::uint32_t(EPOLLOUT) : 0u);
    event.data.u64 = index;
    epoll_ctl(m_epoll, EPOLL_CTL_MOD, client.fd, &event);
}

void LoadLoop::markClosed(LoadClient& client)
{
    if (client.state == LoadClient::State::closed)
        return;
    // A client that fails before opening gives its handshake slot back here, so connect can start
    // another. The early return above keeps a second call from giving it back twice.
    if (client.state != LoadClient::State::open)
        --m_handshaking;
    client.state = LoadClient::State::closed;
    epoll_ctl(m_epoll, EPOLL_CTL_DEL, client.fd, nullptr);
    close(client.fd);
    client.fd = -1;
}
