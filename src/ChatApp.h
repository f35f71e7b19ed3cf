#pragma once

#include "game/game_dependencies.h"

#include <QUrl>
#include <QWidget>

class ChatPageState;

// The application root: the one window, whose only screen is the main screen.
class ChatApp : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize windowSize { 1920, 1080 };

    // The game gets its block draws and music from game; the defaults are the game's own.
    explicit ChatApp(const QUrl& chatServer, GameDependencies game = {});

    ChatPageState& page() const { return *m_state; }

    // Sizes, centres, titles, shows and focuses the window. Runs once the root has started, so
    // showing the window never waits for anything of the main screen.
    void showWhenReady();

private:
    // The main screen, a child widget of the window.
    ChatPageState* m_state = nullptr;
};
