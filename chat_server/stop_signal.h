#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the requests to stop that the system sends a server (SIGTERM from `systemctl stop` or
// `kill`, SIGINT from Ctrl-C; on Windows Ctrl-C, Ctrl-Break and closing the console) into a
// signal on the event loop, where the server can close its clients in order. The first request
// is reported; a second one ends the process at once, for an operator who will not wait.
class StopSignal : public QObject {
    Q_OBJECT

public:
    // Only one may exist at a time: the system's handlers are process-wide.
    explicit StopSignal(QObject* parent = nullptr);
    ~StopSignal() override;

signals:
    void requested();

private:
    QSocketNotifier* m_notifier = nullptr;
};
