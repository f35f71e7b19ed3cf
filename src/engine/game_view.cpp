#include "engine/game_view.h"

#include "engine/camera_component.h"
#include "engine/focus_node.h"
#include "engine/game.h"
#include "engine/images.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// A frame every 16 ms, on a precise timer: the raster back end has no display sync to follow.
constexpr int frameIntervalMs = 16;

}

GameView::GameView(std::unique_ptr<Game> game, FocusNode& focusNode, QWidget* parent)
    : QWidget(parent)
    , m_game(std::move(game))
{
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    focusNode.attach(this);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(frameIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &GameView::tick);
    if (FrameCheck::wantedByEnvironment())
        setFrameCheck({});
}

void GameView::setFrameCheck(FrameCheck::Failure failure)
{
    m_frameCheck = std::make_unique<FrameCheck>(std::move(failure));
    m_game->setPaintCheck([check = m_frameCheck.get()](const Component& component, const QRect& painted,
                              const QRect& covered) { check->paintOutsideBounds(component, painted, covered); });
    // The check's copy of the screen starts from a whole frame.
    update();
}

GameView::~GameView() = default;

void GameView::setLoopRunning(bool running)
{
    m_loopWanted = running;
    if (!running) {
        m_timer.stop();
        return;
    }
    if (m_shownOnce && !m_timer.isActive()) {
        m_clock.start();
        m_timer.start();
    }
}

void GameView::tick()
{
    const double dt = m_clock.isValid() ? m_clock.nsecsElapsed() / 1e9 : 0.0;
    m_clock.start();
    advance(dt);
}

void GameView::advance(double dt, Paint paint)
{
    m_game->step(dt);
    const QRegion changed = m_game->takeChangedRegion(size());
    if (!isVisible()) {
        emit framePainted();
        return;
    }
    if (!changed.isEmpty()) {
        askRepaint(changed, paint);
        return;
    }
    // Nothing to draw: the frame on screen is this frame already, unless an earlier one is
    // still waiting for its paint event, which will say so.
    if (!m_paintPending)
        emit framePainted();
}

void GameView::paintFrame(QPainter& painter, QSizeF canvas) const
{
    painter.fillRect(QRectF(QPointF(), canvas), m_paneColor);
    m_game->renderSnapshot(painter, canvas);
}

std::optional<std::uint64_t> GameView::logicalKeyFor(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Up:
        return LogicalKey::arrowUp;
    case Qt::Key_Down:
        return LogicalKey::arrowDown;
    case Qt::Key_Left:
        return LogicalKey::arrowLeft;
    case Qt::Key_Right:
        return LogicalKey::arrowRight;
    default:
        return std::nullopt;
    }
}

bool GameView::event(QEvent* event)
{
    // Tab and Backtab would move the focus away before keyPressEvent sees them; the game takes
    // every key while it holds the keyboard.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void GameView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    setFocus(Qt::OtherFocusReason);
    setLoopRunning(m_loopWanted);
}

void GameView::askRepaint(const QRegion& region, Paint paint)
{
    m_paintPending = true;
    if (m_frameCheck)
        m_frameCheck->asked(region);
    if (paint == Paint::now)
        repaint(region);
    else
        update(region);
}

void GameView::paintEvent(QPaintEvent* event)
{
    m_paintPending = false;
    // A paint can come that the view did not ask for (the window system exposes part of it) while
    // input has changed the game since the last frame. Painting records where each component is
    // drawn now, and the places its old pixels still hold on screen outside this paint would be
    // forgotten: they are asked for first, and come with the next paint.
    const QRegion waiting = m_game->takeChangedRegion(size()) - event->region();
    if (!waiting.isEmpty())
        askRepaint(waiting, Paint::later);
    // The painter is clipped to the event's region; the game skips what lies outside it.
    QPainter painter(this);
    painter.fillRect(event->rect(), m_paneColor);
    m_game->render(painter, size(), event->rect());
    painter.end();
    // Once the view is on screen its scale is settled, and the pictures still to be decoded can
    // be decoded at the size they will be drawn at. They start after this paint, not during it:
    // on two cores their decoding would otherwise share them with the first frame.
    if (const CameraComponent* camera = m_game->camera())
        Images::instance().setDrawScale(camera->viewScale(size()) * devicePixelRatioF());
    if (m_frameCheck)
        m_frameCheck->afterPaint(*this, event->region(), event->rect());
    emit framePainted();
}

void GameView::keyPressEvent(QKeyEvent* event)
{
    deliverKey(event, event->isAutoRepeat() ? KeyEventKind::repeat : KeyEventKind::down);
}

void GameView::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeat sends a release before every repeated press; only the real release counts.
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    deliverKey(event, KeyEventKind::up);
}

void GameView::deliverKey(QKeyEvent* event, KeyEventKind kind)
{
    // The view is its focus handle's widget, so holding the keyboard is the handle's primary focus.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    const std::uint64_t logical = logicalKeyFor(event->key()).value_or(std::uint64_t(event->key()));
    m_game->onKeyEvent({ kind, logical });
    event->accept();
    joinPendingPaint();
}

void GameView::joinPendingPaint()
{
    // With no paint pending the next frame takes these changes as it takes its own.
    if (!m_paintPending || !isVisible())
        return;
    const QRegion changed = m_game->takeChangedRegion(size());
    if (!changed.isEmpty())
        askRepaint(changed, Paint::later);
}

void GameView::mousePressEvent(QMouseEvent* event)
{
    emit pressed();
    if (event->button() != Qt::LeftButton)
        return;
    m_pressActive = true;
    m_game->tapDown(event->position());
    joinPendingPaint();
}

void GameView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressActive)
        return;
    m_pressActive = false;
    m_game->tapUp(event->position());
    joinPendingPaint();
}

void GameView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // A press still held while the window loses the pointer grab ends as a cancel.
    if (event->reason() == Qt::ActiveWindowFocusReason && m_pressActive) {
        m_pressActive = false;
        m_game->tapCancel();
        joinPendingPaint();
    }
}
