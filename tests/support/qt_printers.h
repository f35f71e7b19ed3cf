#pragma once

#include <QString>

#include <ostream>

// Lets GoogleTest show QStrings (and so QStringLists) as readable UTF-8 in failure messages
// instead of raw bytes. It must live in the global namespace, where QString does, so that
// argument-dependent lookup finds it.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
