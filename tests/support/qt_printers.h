#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <ostream>

// Lets GoogleTest show QStrings (and so QStringLists) as readable UTF-8 in failure messages
// instead of raw bytes. It must live in the global namespace, where QString does, so that
// argument-dependent lookup finds it.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Colours as #aarrggbb, pictures as their size and format: a failed comparison of two frames
// says which differ, not how many bytes the objects have.
inline void PrintTo(const QColor& color, std::ostream* out)
{
    *out << color.name(QColor::HexArgb).toStdString();
}

inline void PrintTo(const QImage& image, std::ostream* out)
{
    *out << "QImage " << image.width() << "x" << image.height() << " format " << int(image.format());
}
