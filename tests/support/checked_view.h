#pragma once

#include "engine/focus_node.h"
#include "engine/frame_check.h"
#include "engine/game.h"
#include "engine/game_view.h"

#include <QStringList>
#include <QTest>

#include <memory>

// A game in a 960 x 525 view whose loop the test steps by hand, with the frame check on and its
// messages kept: each is a frame that partial repaint drew otherwise than a whole frame would.
struct CheckedView {
    explicit CheckedView(std::unique_ptr<Game> game)
        : view(std::move(game), focus)
    {
        view.setLoopRunning(false);
        view.resize(960, 525);
        view.setFrameCheck([this](const QString& message) { messages.append(message); });
    }

    // Shows the view; with keys, also makes it the active window, which they go to.
    bool show(bool forKeys = false)
    {
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            return false;
        if (!forKeys)
            return true;
        view.activateWindow();
        return QTest::qWaitForWindowActive(&view);
    }

    FocusNode focus;
    GameView view;
    QStringList messages;
};
