#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// While it exists, every warning, critical or fatal message of Qt (and of the game, which prints
// through the same handler) is kept instead of printed. A test fails on what it finds, so a
// warning that a player would see on stderr can no longer pass unnoticed. Debug and info
// messages pass through to the previous handler.
class QtMessageCapture {
public:
    QtMessageCapture();
    ~QtMessageCapture();
    QtMessageCapture(const QtMessageCapture&) = delete;
    QtMessageCapture& operator=(const QtMessageCapture&) = delete;

    const QStringList& warnings() const { return m_warnings; }
    // The warnings, one a line, for a failure message.
    QString report() const { return m_warnings.join(QLatin1Char('\n')); }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QStringList m_warnings;
    QtMessageHandler m_previous = nullptr;
    QtMessageCapture* m_outer = nullptr;
};
