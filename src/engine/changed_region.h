#pragma once

#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <QTransform>
#include <vector>

class Component;
class Game;

// What has to be drawn again since the view last asked: the game root keeps one. Components
// report their changes here (Component::markChanged()); the view takes the region once a frame
// and repaints only that, or nothing at all when nothing changed.
//
// A changed component costs the rectangles it was last drawn in (its whole subtree's, noted by
// the render walk) and the ones it will be drawn in now. A removed subtree costs the ones it was
// drawn in. A camera move costs the whole view, and a canvas of another size the whole canvas.
class ChangedRegion {
public:
    // The canvas pixels that painting a rectangle may touch: the pixels it overlaps and one more
    // all round, for antialiased edges and pictures placed at rounded points.
    static QRect cover(const QRectF& rect);

    // The component is queued; the game owns the queue's members, and drops them from it
    // (noteRemoved) before they are destroyed.
    void noteChanged(Component& component);
    void noteRemoved(Component& subtree, const Game& game);
    // Everything the camera shows moves.
    void noteWholeView() { m_wholeView = true; }

    // The region of a canvas of that size to draw again, in the canvas's coordinates; empty when
    // nothing visible changed. The queue is empty afterwards.
    QRegion take(const Game& game, QSizeF canvas);
    // Forgets every change: the game is going away.
    void clear();

private:
    // Beyond this many rectangles their bounding rectangle is repainted instead: a region of
    // many small pieces costs more to clip to than it saves.
    static constexpr size_t maxRects = 24;

    void addPainted(const Component& node, const QRect& clip);
    void addCurrent(const Component& node, const QTransform& toCanvas, const QRect& clip);
    void forgetQueued(Component& node);

    std::vector<Component*> m_changed;
    std::vector<QRect> m_rects;
    bool m_everything = false;
    bool m_wholeView = false;
    QSizeF m_lastCanvas;
};
