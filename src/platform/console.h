#pragma once

#include <QString>

#include <functional>

// The console is where the game reports chat traffic and connection problems. Chat text comes
// from other people, so every line is passed through escapeControlCharacters() first: a peer
// must not be able to move the cursor, clear the screen or retitle the user's terminal.
namespace Console {

// Writes one line to standard output as UTF-8 followed by a newline, and flushes it so the line
// shows up at once even when output goes to a pipe.
void writeLine(const QString& line);

// Replaces every control character (U+0000-U+001F, U+007F and the C1 range U+0080-U+009F) with
// a visible escape: "\n", "\r" and "\t" for the three common ones, "\xHH" (two upper-case hex
// digits) for all others. Every other character, a backslash included, is kept as it is, so
// ordinary text in any script reads exactly as it was sent.
QString escapeControlCharacters(const QString& text);

// Sends the lines writeLine() would print (after escaping) to sink while it exists, then restores
// where they went before; sinks nest. Tests and benchmarks capture the console this way.
class ScopedSink {
public:
    explicit ScopedSink(std::function<void(const QString&)> sink);
    ~ScopedSink();
    ScopedSink(const ScopedSink&) = delete;
    ScopedSink& operator=(const ScopedSink&) = delete;

private:
    std::function<void(const QString&)> m_previous;
};

} // namespace Console
