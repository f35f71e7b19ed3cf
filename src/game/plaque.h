#pragma once

#include <QColor>
#include <QSizeF>

class QPainter;

// A plaque with fully rounded ends filling a component of that size, edged with a line of
// that colour: the record banner and the record board are drawn on one.
void paintPlaque(QPainter& painter, QSizeF size, const QColor& fill, const QColor& edge);
