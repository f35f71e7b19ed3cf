/*
 * Builds the application window around its single screen but leaves it hidden; showWhenReady later
 * fixes its size, centres it and brings it to the front.
 */
#include "ChatApp.h"

#include "ChatPageState.h"
#include "engine/Images.h"
#include "platform/AssetManifest.h"

#include <QGuiApplication>
#include <QScreen>

ChatApp::ChatApp(const QUrl& chatServer, GameDependencies game)
{
    setWindowTitle(QStringLiteral("TunnixGame"));
    setWindowIcon(QIcon(QPixmap::fromImage(Images::instance().load(AssetManifest::appIconImage)->image())));
    resize(windowSize);
    m_state = ChatPage().createState(chatServer, this, std::move(game));
    // No layout manages the child, so its size is set by hand.
    m_state->setGeometry(0, 0, windowSize.width(), windowSize.height());
}

void ChatApp::showWhenReady()
{
    // Comes before the move, which needs the final rect: its centre is (959, 539), so a screen
    // centre of (1279, 699) puts the corner at (320, 160).
    setFixedSize(windowSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    setWindowState(Qt::WindowNoState);
    show();
    raise();
    activateWindow();
}
