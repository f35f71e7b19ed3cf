#pragma once

#include <QString>
#include <functional>

// Counts the walks under way over one list: a component's children, the event bus's subscribers.
// A change of a list while it is walked would make the walk skip or repeat entries (or read past
// the list's end), so the owner of the list asks isWalked() before each change, and when it is
// walked reports the attempt instead of making the change.
class WalkCounter {
public:
    bool isWalked() const { return m_walks > 0; }
    void begin() { ++m_walks; }
    void end() { --m_walks; }

private:
    int m_walks = 0;
};

// Marks one walk for as long as it exists.
class WalkScope {
public:
    explicit WalkScope(WalkCounter& counter)
        : m_counter(counter) { m_counter.begin(); }
    ~WalkScope() { m_counter.end(); }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

private:
    WalkCounter& m_counter;
};

namespace WalkGuard {

using FailureHandler = std::function<void(const QString& message)>;

// Reports a change of a list while it is walked; the message says where, and which form of the
// change waits for the walk to end. Debug builds stop here (qFatal), so the mistake shows where it
// is made; release builds write the message (qCritical) and the caller leaves its list as it was.
void reportChangeWhileWalked(const QString& message);

// Sends the reports to another handler while it exists, then restores the one before it. Tests use
// it to check a guard without stopping the test program.
class ScopedFailureHandler {
public:
    explicit ScopedFailureHandler(FailureHandler handler);
    ~ScopedFailureHandler();
    ScopedFailureHandler(const ScopedFailureHandler&) = delete;
    ScopedFailureHandler& operator=(const ScopedFailureHandler&) = delete;

private:
    FailureHandler m_previous;
};

}
