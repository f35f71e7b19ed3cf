#include "ChatApp.h"
#include "engine/Images.h"
#include "game/picture_sizes.h"
#include "platform/ChatSettings.h"
#include "platform/Startup.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

namespace {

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

    // Everything the game reads is checked before any window opens, pictures by their headers;
    // the first screen's pictures are decoded, the others follow on worker threads.
    if (const QStringList problems = Startup::checkAssets(); !problems.isEmpty())
        return fail(problems);
    if (const QString error = Startup::loadFirstScreen(gamePictureSizes()); !error.isEmpty())
        return fail({ error });
    // A picture whose header was fine but whose pixels are not ends the program the same way,
    // only later.
    Images::instance().setFailureHandler([](const QString& message) {
        fail({ message });
        QCoreApplication::exit(1);
    });

    const auto chatServer = ChatSettings::chatServerUrl();
    if (const auto* error = std::get_if<QString>(&chatServer))
        return fail({ *error });

    ChatApp app(std::get<QUrl>(chatServer));
    QTimer::singleShot(0, &app, &ChatApp::showWhenReady);
    return application.exec();
}
