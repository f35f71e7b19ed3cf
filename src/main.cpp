#include "ChatPageState.h"
#include "engine/Images.h"
#include "platform/AssetManifest.h"
#include "platform/Startup.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <cstdio>

namespace {

// The application root: the window whose only screen is the main screen.
class ChatApp : public QWidget {
public:
    ChatApp()
    {
        setWindowTitle(QStringLiteral("TunnixGame"));
        setWindowIcon(QIcon(QPixmap::fromImage(Images::instance().load(AssetManifest::appIconImage)->image())));
        m_state = ChatPage().createState();
        m_state->setParent(this);
        m_state->setGeometry(0, 0, windowSize.width(), windowSize.height());
    }

    static constexpr QSize windowSize { 1920, 1080 };

    // Sizes, centres, titles, shows and focuses the window; runs once the root has started.
    void showWhenReady()
    {
        setFixedSize(windowSize);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        setWindowState(Qt::WindowNoState);
        show();
        raise();
        activateWindow();
    }

private:
    std::unique_ptr<ChatPageState> m_state;
};

int fail(const QStringList& problems)
{
    for (const QString& problem : problems)
        std::fprintf(stderr, "tunnix: %s\n", qPrintable(problem));
    return 1;
}

}

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString());

    if (const QStringList problems = Startup::checkAssets(); !problems.isEmpty())
        return fail(problems);
    if (const QString error = Startup::loadAssets(); !error.isEmpty())
        return fail({ error });

    ChatApp app;
    QTimer::singleShot(0, &app, &ChatApp::showWhenReady);
    return application.exec();
}
