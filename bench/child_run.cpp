/*
 * Runs this same executable again as a child process and reads its measurements from one marked
 * line of its standard output. figureLine writes that line and runChildForFigures parses it, so
 * the two must agree on the format: the marker, then key=value pairs parted by single spaces.
 */
#include "child_run.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

constexpr int childTimeoutMs = 180'000;

}

std::optional<QMap<QString, double>> runChildForFigures(const QStringList& arguments, const QString& marker,
    QString* error, const QMap<QString, QString>& extraEnvironment)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto entry = extraEnvironment.begin(); entry != extraEnvironment.end(); ++entry)
        environment.insert(entry.key(), entry.value());
    child.setProcessEnvironment(environment);
    // The child's complaints belong on the bench's own stderr, where a reader will see them.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    // Also false when the child could not be started, so that case ends with the same message.
    if (!child.waitForFinished(childTimeoutMs)) {
        child.kill();
        child.waitForFinished();
        *error = QStringLiteral("the child run %1 did not finish").arg(arguments.join(u' '));
        return std::nullopt;
    }
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    // A crash is told by the exit status; the exit code means something only after a normal exit.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        *error = QStringLiteral("the child run %1 failed with code %2").arg(arguments.join(u' ')).arg(child.exitCode());
        return std::nullopt;
    }
    for (const QString& line : output.split(u'\n')) {
        // The space after the marker keeps "load" from matching "loader". The first matching line
        // is used and later ones are ignored.
        if (!line.startsWith(marker + u' '))
            continue;
        QMap<QString, double> figures;
        for (const QString& pair : line.mid(marker.size() + 1).split(u' ', Qt::SkipEmptyParts)) {
            const qsizetype equals = pair.indexOf(u'=');
            // Words without a key before the equals sign are skipped, and a value that is not a
            // number is stored as 0.
            if (equals > 0)
                figures.insert(pair.left(equals), pair.mid(equals + 1).toDouble());
        }
        return figures;
    }
    *error = QStringLiteral("the child run %1 printed no \"%2\" line").arg(arguments.join(u' '), marker);
    return std::nullopt;
}

QString figureLine(const QString& marker, const QMap<QString, double>& figures)
{
    QString line = marker;
    // QMap iterates in key order, so equal figures give equal lines. Values are rounded to three
    // decimals: 1.23456 is written as 1.235.
    for (auto figure = figures.begin(); figure != figures.end(); ++figure)
        line += QStringLiteral(" %1=%2").arg(figure.key()).arg(figure.value(), 0, 'f', 3);
    return line;
}
