#pragma once

#include "platform/Console.h"

#include <QStringList>

// Captures every console line written while it exists, exactly as it would be printed.
class ConsoleCapture {
public:
    ConsoleCapture()
    {
        Console::setSinkForTests([this](const QString& line) { m_lines.append(line); });
    }
    ~ConsoleCapture() { Console::setSinkForTests({}); }

    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    const QStringList& lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

private:
    QStringList m_lines;
};
