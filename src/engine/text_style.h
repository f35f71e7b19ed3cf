/*
 * Plain values that describe how text looks. Equality compares member by member, the shadows in
 * order, and font() derives a QFont that carries neither colour nor shadows.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>
#include <vector>

struct TextShadow {
    QColor color = Qt::black;
    QPointF offset;
    double blurRadius = 0.0;

    bool operator==(const TextShadow&) const = default;
};

// How a text looks. Unset fields keep the toolkit's defaults.
struct TextStyle {
    QColor color = Qt::black;
    double fontSize = 14.0;
    int fontWeight = 400;
    QString fontFamily;
    std::vector<TextShadow> shadows;

    bool operator==(const TextStyle&) const = default;

    QFont font() const;
};
