#pragma once

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointer>

// Shows one screen widget, laid out at its full size, scaled down uniformly in a view of fixed
// size. Pictures and input go through the same transform: a click lands on the control drawn
// under the pointer, and keys reach the screen's own focus widget, so the screen behaves as it
// does unscaled. The screen keeps its owner; the host only shows it and hands it back when it goes.
class ScaledScreenHost : public QGraphicsView {
    Q_OBJECT

public:
    ScaledScreenHost(QWidget& screen, double scale, QWidget* parent);
    ~ScaledScreenHost() override;

    // Hands the screen back to its owner; the host shows nothing from then on.
    void releaseScreen();

    double scale() const { return m_scale; }
    // Where a point of the screen (in its own pixels) lies in this view.
    QPoint viewPointOf(QPointF screenPoint) const;

private:
    QGraphicsScene m_scene;
    // Owned by m_scene. The proxy deletes itself when the screen is destroyed while shown.
    QPointer<QGraphicsProxyWidget> m_proxy;
    double m_scale;
};
