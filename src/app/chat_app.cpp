#include "app/chat_app.h"

#include "ChatPageState.h"
#include "app/scaled_screen_host.h"
#include "engine/images.h"
#include "platform/asset_manifest.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>

ChatApp::ChatApp(const QUrl& chatServer, GameDependencies game)
{
    setWindowTitle(QStringLiteral("TunnixGame"));
    setWindowIcon(QIcon(QPixmap::fromImage(Images::instance().load(AssetManifest::appIconImage)->image())));
    resize(windowSize);
    m_state = ChatPage().createState(chatServer, std::move(game));
    hostUnscaled();
}

ChatApp::~ChatApp()
{
    // The main screen, a member, goes before the window's children. The scaling host hands it
    // back first: a widget destroyed while the scene shows it takes the scene's focus handling
    // through its half-destroyed children.
    if (m_host)
        m_host->releaseScreen();
}

QPoint ChatApp::windowPointOf(QPointF pagePoint) const
{
    if (m_host)
        return m_host->mapTo(this, m_host->viewPointOf(pagePoint));
    return m_state->mapTo(this, pagePoint.toPoint());
}

void ChatApp::showWhenReady()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    showWithin(screen ? screen->availableGeometry() : QRect());
}

void ChatApp::showWithin(const QRect& availableArea)
{
    m_availableArea = availableArea;
    // Where the platform knows the frame before the window is shown, creating the window tells it.
    winId();
    m_fittedFrame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    applyFit(WindowFit::within(availableArea, m_fittedFrame, windowSize));
    setWindowState(Qt::WindowNoState);
    show();
    raise();
    activateWindow();
}

void ChatApp::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (!isVisible() || !windowHandle() || windowHandle()->frameMargins() == m_fittedFrame)
        return;
    m_fittedFrame = windowHandle()->frameMargins();
    const WindowFit fit = WindowFit::within(m_availableArea, m_fittedFrame, windowSize);
    if (fit.scale != m_fit.scale)
        applyFit(fit);
}

void ChatApp::applyFit(const WindowFit& fit)
{
    // Moving the main screen in or out of the host takes the keyboard from it; whichever pane
    // held it gets it back.
    const QPointer<QWidget> focused = m_state->focusWidget();
    if (fit.isScaled())
        hostScaled(fit);
    else
        hostUnscaled();
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
    m_fit = fit;
    setFixedSize(fit.size);
    move(fit.framePosition);
}

void ChatApp::hostScaled(const WindowFit& fit)
{
    if (!m_host || m_host->scale() != fit.scale) {
        hostUnscaled();
        // The main screen keeps its full-size layout; the host embeds it as a window of its own
        // and shows it scaled.
        m_state->setParent(nullptr);
        m_state->resize(windowSize);
        m_host = new ScaledScreenHost(*m_state, fit.scale, this);
    }
    m_host->setGeometry(QRect(QPoint(), fit.size));
    m_host->show();
    m_host->setFocus();
}

void ChatApp::hostUnscaled()
{
    if (m_host) {
        m_host->releaseScreen();
        m_host->hide();
        m_host->deleteLater();
        m_host = nullptr;
    }
    m_state->setParent(this);
    m_state->setGeometry(QRect(QPoint(), windowSize));
    m_state->show();
}
