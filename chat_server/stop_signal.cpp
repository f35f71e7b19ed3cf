#include "stop_signal.h"

#include <QMetaObject>
#include <QSocketNotifier>

#include <atomic>
#include <utility>

#if defined(Q_OS_UNIX)
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace {

std::atomic<StopSignal*> instance { nullptr };
std::atomic<int> requests { 0 };

#if defined(Q_OS_UNIX)
// The handler may only do what is safe inside a signal: it writes one byte to a pipe the event
// loop watches, or, the second time, lets the signal end the process as if it had no handler.
int wakePipe[2] = { -1, -1 };

void onSignal(int number)
{
    if (requests.fetch_add(1) > 0) {
        std::signal(number, SIG_DFL);
        std::raise(number);
        return;
    }
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &byte, 1);
}
#elif defined(Q_OS_WIN)
// Windows calls this on a thread of its own; the request is queued to the event loop.
BOOL WINAPI onConsoleEvent(DWORD)
{
    if (requests.fetch_add(1) > 0)
        ExitProcess(1);
    if (StopSignal* stop = instance.load())
        QMetaObject::invokeMethod(stop, &StopSignal::requested, Qt::QueuedConnection);
    return TRUE;
}
#endif

} // namespace

StopSignal::StopSignal(QObject* parent)
    : QObject(parent)
{
    instance = this;
#if defined(Q_OS_UNIX)
    if (::pipe(wakePipe) != 0)
        return;
    for (const int end : wakePipe)
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
    m_notifier = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t taken = ::read(wakePipe[0], &byte, 1);
        emit requested();
    });
    struct sigaction action { };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
#elif defined(Q_OS_WIN)
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
#endif
}

StopSignal::~StopSignal()
{
#if defined(Q_OS_UNIX)
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    delete m_notifier;
    for (int& end : wakePipe) {
        if (end >= 0)
            ::close(std::exchange(end, -1));
    }
#elif defined(Q_OS_WIN)
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
#endif
    instance = nullptr;
}
