#pragma once

#include "app/window_fit.h"
#include "game/game_dependencies.h"

#include <QUrl>
#include <QWidget>
#include <memory>

class ChatPageState;
class ScaledScreenHost;

// The application root: the one window, whose only screen is the main screen. The window has a
// fixed size: 1920 x 1080 wherever the screen holds that, and the same window scaled down
// uniformly wherever it does not.
class ChatApp : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize windowSize { 1920, 1080 };

    // The game gets its block draws and music from game; the defaults are the game's own.
    explicit ChatApp(const QUrl& chatServer, GameDependencies game = {});
    ~ChatApp() override;

    ChatPageState& page() const { return *m_state; }
    // How the window was fitted to its screen; the full size until it is shown.
    const WindowFit& fit() const { return m_fit; }
    // The host that scales the main screen, while the window is scaled; otherwise none.
    ScaledScreenHost* scaledHost() const { return m_host; }
    // Where a point of the main screen (in its own 1920 x 1080 pixels) lies in the window.
    QPoint windowPointOf(QPointF pagePoint) const;

    // Sizes, centres, titles, shows and focuses the window on the available area of the primary
    // screen. Runs once the root has started, so showing the window never waits for anything of
    // the main screen.
    void showWhenReady();
    // The same on a given available area of a screen.
    void showWithin(const QRect& availableArea);

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    void applyFit(const WindowFit& fit);
    void hostScaled(const WindowFit& fit);
    void hostUnscaled();

    // The main screen moves between this window and the scaling host; this pointer owns it in
    // both, and as a member it goes before the window's Qt children.
    std::unique_ptr<ChatPageState> m_state;
    // A Qt child of this window, while the main screen is shown scaled.
    ScaledScreenHost* m_host = nullptr;
    WindowFit m_fit { 1.0, windowSize, {} };
    QRect m_availableArea;
    // The frame the fit counted with. Some platforms tell the frame only once the window is on
    // screen; when it turns out different, the window is fitted again.
    QMargins m_fittedFrame;
};
