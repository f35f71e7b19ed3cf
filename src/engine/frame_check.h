#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>
#include <functional>
#include <set>

class Component;
class Game;
class GameView;

// Proves partial repaint frame by frame: it keeps its own copy of what the screen holds,
// repaints into it exactly what the view repaints, and compares it with the same frame drawn
// whole. While it runs, every component's own painting is clipped to the bounds it declares
// (paintBounds()), as partial repaint trusts them; the whole frame is drawn without that clip. So
// a component that paints outside its bounds, or paints without declaring any, differs at the
// first frame it draws, not only on the day its stale pixels happen to stay on screen.
//
// Each component's painting is also measured (on a PaintMeasure before it is painted), so
// a component that paints outside its bounds is named with the place at once.
//
// A paint event is not always the one the view asked for: the window system repaints what it
// exposes, and a scaled host can deliver the exposed part of another widget before the view's own
// update (the two then come as separate paints). Pixels the view has asked to repaint and not yet
// received a paint for are still to come; the check compares every other pixel. (The view asks
// for the game's waiting changes as a paint begins, so none are left unasked when it looks.)
//
// Turned on for a view by the environment variable TUNNIX_FRAME_CHECK=1 (the difference is then
// a Qt warning on stderr) or by a test, which takes the message itself.
class FrameCheck {
public:
    using Failure = std::function<void(const QString& message)>;

    explicit FrameCheck(Failure failure);

    // Whether the environment asks for the check.
    static bool wantedByEnvironment();

    // The view has asked the window system to repaint region.
    void asked(const QRegion& region) { m_awaited += region; }
    // After the view has repainted region (rect its bounding rectangle) of the game.
    void afterPaint(const GameView& view, const QRegion& region, const QRect& rect);
    // A component painted outside what partial repaint covers for its bounds (canvas
    // coordinates; covered is empty for a component that declares none). Each component is
    // reported once.
    void paintOutsideBounds(const Component& component, const QRect& painted, const QRect& covered);

    // Paint events seen, and among them those compared whole (nothing asked for still to come).
    int framesChecked() const { return m_frames; }
    int framesComparedWhole() const { return m_comparedWhole; }
    int failures() const { return m_failures; }

private:
    QString describe(const Game& game, const QImage& shown, const QImage& whole, const QRect& repainted) const;

    Failure m_failure;
    // What the screen holds after every repaint so far.
    QImage m_shown;
    // Asked for and not yet repainted.
    QRegion m_awaited;
    std::set<const Component*> m_outsideReported;
    int m_frames = 0;
    int m_comparedWhole = 0;
    int m_failures = 0;
};
