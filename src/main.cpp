#include "ChatApp.h"
#include "platform/ChatSettings.h"
#include "platform/Startup.h"
#include "platform/sound_switch.h"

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

    // Everything the game reads is checked before any window opens.
    if (const QStringList problems = Startup::checkAssets(); !problems.isEmpty())
        return fail(problems);
    if (const QString error = Startup::loadAssets(); !error.isEmpty())
        return fail({ error });
    // The player's sound switch holds from the first sound on; the records behind it are read
    // here, and a missing or damaged file only costs a console line.
    SoundSwitch::applySaved();

    const auto chatServer = ChatSettings::chatServerUrl();
    if (const auto* error = std::get_if<QString>(&chatServer))
        return fail({ *error });

    ChatApp app(std::get<QUrl>(chatServer));
    QTimer::singleShot(0, &app, &ChatApp::showWhenReady);
    return application.exec();
}
