#pragma once

#include "engine/frame_check.h"
#include "engine/key_event.h"

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

class FocusNode;
class Game;

// Shows one game root in a widget and runs its frame loop: every tick measures the real time
// since the last one (not clamped), steps the game by it and repaints what changed, nothing when
// nothing did. Key events reach the game only while the view holds the keyboard; the game
// consumes every one of them.
//
// The loop keeps ticking while nothing moves: the game's clock and effects read the real time
// of every frame, and a frame that changes nothing costs only the update walk.
class GameView : public QWidget {
    Q_OBJECT

public:
    enum class Paint { later,
        now };

    // The view owns the game root: the game ends with the view that shows it, so it can never
    // paint a game that is gone. The focus handle is pointed at the view and not kept.
    GameView(std::unique_ptr<Game> game, FocusNode& focusNode, QWidget* parent = nullptr);
    ~GameView() override;

    Game& game() const { return *m_game; }

    // The loop runs from the first show on; tests stop it and drive frames themselves.
    void setLoopRunning(bool running);
    bool isLoopRunning() const { return m_timer.isActive(); }
    // One frame of the loop, as the timer runs it.
    void tick();
    // One frame with a chosen dt, as tests and benchmarks run it: steps the game, then repaints
    // what changed, at the next paint event or at once.
    void advance(double dt, Paint paint = Paint::later);
    // What shows where the game draws nothing; black until the owner chooses its own.
    void setPaneColor(const QColor& color) { m_paneColor = color; }
    const QColor& paneColor() const { return m_paneColor; }
    // Draws the whole frame of the game onto a canvas of that size, the way the view paints it.
    void paintFrame(QPainter& painter, QSizeF canvas) const;
    // Checks every frame painted from now on against the whole frame (see FrameCheck); a
    // difference goes to failure, or is a Qt warning without one. TUNNIX_FRAME_CHECK=1 turns it on
    // for every view.
    void setFrameCheck(FrameCheck::Failure failure);
    const FrameCheck* frameCheck() const { return m_frameCheck.get(); }

    static std::optional<std::uint64_t> logicalKeyFor(int qtKey);

signals:
    // After a frame has been drawn; after-frame actions hang on this.
    void framePainted();
    // A press anywhere on the view.
    void pressed();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void askRepaint(const QRegion& region, Paint paint);
    void deliverKey(QKeyEvent* event, KeyEventKind kind);
    // After input changed the game between frames: while a frame's paint is still to come, what
    // the input changed joins it, so that no paint shows the frame without the input.
    void joinPendingPaint();

    std::unique_ptr<Game> m_game;
    std::unique_ptr<FrameCheck> m_frameCheck;
    QTimer m_timer;
    QElapsedTimer m_clock;
    QColor m_paneColor { Qt::black };
    bool m_shownOnce = false;
    bool m_paintPending = false;
    bool m_loopWanted = true;
    bool m_pressActive = false;
};
