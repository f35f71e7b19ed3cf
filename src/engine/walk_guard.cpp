/*
 * Passes reports of refused list changes to one process-wide handler, or to Qt's message log when
 * none is installed. Scoped handlers swap themselves in and must end in reverse order, since each
 * puts back the one it displaced.
 */
#include "engine/walk_guard.h"

#include <QtGlobal>
#include <utility>

namespace WalkGuard {

namespace {

    FailureHandler& installedHandler()
    {
        static FailureHandler handler;
        return handler;
    }

    void defaultReport(const QString& message)
    {
#ifdef QT_NO_DEBUG
        qCritical("%s", qPrintable(message));
#else
        qFatal("%s", qPrintable(message));
#endif
    }

}

void reportChangeWhileWalked(const QString& message)
{
    if (const FailureHandler& handler = installedHandler())
        handler(message);
    else
        defaultReport(message);
}

ScopedFailureHandler::ScopedFailureHandler(FailureHandler handler)
    : m_previous(std::exchange(installedHandler(), std::move(handler)))
{
}

ScopedFailureHandler::~ScopedFailureHandler()
{
    installedHandler() = std::move(m_previous);
}

}
