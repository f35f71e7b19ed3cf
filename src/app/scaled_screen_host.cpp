#include "app/scaled_screen_host.h"

#include "functions/game_function.h"

ScaledScreenHost::ScaledScreenHost(QWidget& screen, double scale, QWidget* parent)
    : QGraphicsView(parent)
    , m_scale(scale)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // The screen paints all of itself: nothing of the scene lies behind it but a sliver of less
    // than a pixel at the edges, which takes the game's own dark brown.
    setBackgroundBrush(GameColors::pane);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);

    m_scene.setSceneRect(QRectF(QPointF(), QSizeF(screen.size())));
    m_proxy = m_scene.addWidget(&screen);
    m_proxy->setPos(0.0, 0.0);
    setScene(&m_scene);
    setTransform(QTransform::fromScale(scale, scale));
    screen.show();
}

ScaledScreenHost::~ScaledScreenHost()
{
    // The proxy would delete the screen with the scene; its owner takes it back first.
    releaseScreen();
    setScene(nullptr);
}

void ScaledScreenHost::releaseScreen()
{
    if (m_proxy && m_proxy->widget())
        m_proxy->setWidget(nullptr);
}

QPoint ScaledScreenHost::viewPointOf(QPointF screenPoint) const
{
    return mapFromScene(screenPoint);
}
