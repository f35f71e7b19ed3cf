#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// Runs this benchmark program again with the arguments (a mode flag first) and returns the
// key=value pairs of the first stdout line that starts with the marker. None, with the reason
// in *error, when the child fails or prints no such line.
std::optional<QMap<QString, double>> runChildForFigures(const QStringList& arguments, const QString& marker,
    QString* error, const QMap<QString, QString>& extraEnvironment = {});

// The line a child prints for its parent: the marker, then "key=value" pairs.
QString figureLine(const QString& marker, const QMap<QString, double>& figures);
