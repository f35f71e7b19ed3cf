/*
 * Routes Qt's messages through one static handler, which has no object of its own and so finds the
 * capture to fill through current.
 */
#include "support/qt_message_capture.h"

namespace {

// The innermost capture; captures nest like scopes.
QtMessageCapture* current = nullptr;

}

QtMessageCapture::QtMessageCapture()
    : m_outer(current)
{
    // Set before the handler is installed, so the first message already finds its capture.
    current = this;
    m_previous = qInstallMessageHandler(&QtMessageCapture::handle);
}

QtMessageCapture::~QtMessageCapture()
{
    qInstallMessageHandler(m_previous);
    current = m_outer;
}

void QtMessageCapture::handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg) {
        if (current && current->m_previous)
            current->m_previous(type, context, message);
        return;
    }
    if (current)
        current->m_warnings.append(message);
}
