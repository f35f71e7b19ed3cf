#pragma once

#include "platform/console.h"

#include <QStringList>

// Captures every console line written while it exists, exactly as it would be printed.
class ConsoleCapture {
public:
    ConsoleCapture() = default;
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    const QStringList& lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

private:
    QStringList m_lines;
    const Console::ScopedSink m_sink { [this](const QString& line) { m_lines.append(line); } };
};
