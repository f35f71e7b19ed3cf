#include "ChatPageState.h"
#include "app/chat_app.h"
#include "app/scripted_field.h"
#include "engine/game_view.h"
#include "engine/images.h"
#include "game/picture_sizes.h"
#include "platform/asset_paths.h"
#include "platform/chat_settings.h"
#include "platform/large_allocations.h"
#include "platform/process_end.h"
#include "platform/sound_switch.h"
#include "platform/startup.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

#ifdef Q_OS_WIN
#include <QMessageBox>
#include <windows.h>
#endif

namespace {

int fail(const QStringList& problems)
{
    for (const QString& problem : problems)
        std::fprintf(stderr, "tunnix: %s\n", qPrintable(problem));
#ifdef Q_OS_WIN
    // A Windows program for the desktop starts without a console, so a player who starts the
    // game from the Start menu would see nothing at all. The problems go to a message box when
    // standard error leads nowhere; a caller who catches it (a script, a test) reads them there
    // instead, and is not stopped by a box waiting for a click.
    const HANDLE standardError = GetStdHandle(STD_ERROR_HANDLE);
    if (standardError == nullptr || standardError == INVALID_HANDLE_VALUE)
        QMessageBox::critical(nullptr, QStringLiteral("Tunnix"), problems.join(u'\n'));
#endif
    return 1;
}

// With TUNNIX_EXIT_AFTER_FIRST_FRAME set, the game quits with status 0 once the game view has
// painted its first frame. Installation checks use it to prove that an installed copy finds its
// files and draws, without a player to close the window.
void exitAfterFirstFrameWhenAsked(ChatApp& app)
{
    if (!qEnvironmentVariableIsSet("TUNNIX_EXIT_AFTER_FIRST_FRAME"))
        return;
    const GameView* view = app.page().gameView();
    QObject::connect(view, &GameView::framePainted, &app, [view] {
        if (!view->isVisible())
            return;
        std::printf("tunnix: first frame painted with the assets in %s\n", qPrintable(AssetPaths::root()));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
}

int play(int argc, char** argv)
{
    QApplication application(argc, argv);
    // The desktop entry's name, so that the desktop shows the window under the game's own icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(TUNNIX_APP_ID));

    // Everything the game reads is checked before any window opens, pictures by their headers.
    // The first screen's pictures are decoded from here on while the files are checked and the
    // window is built, and before it shows; the others follow on worker threads.
    if (const QStringList problems = Startup::startFirstScreen(gamePictureSizes()); !problems.isEmpty())
        return fail(problems);
    // The player's sound switch holds from the first sound on; the records behind it are read
    // here, and a missing or damaged file only costs a console line.
    SoundSwitch::applySaved();

    const auto chatServer = ChatSettings::chatServerUrl();
    if (const auto* error = std::get_if<QString>(&chatServer))
        return fail({ *error });

    // Scripted runs of this same program (the README's screenshots) may fix the block field.
    const ScriptedField::Choice field = ScriptedField::fromEnvironment();
    if (!field.error.isEmpty())
        return fail({ field.error });

    ChatApp app(std::get<QUrl>(chatServer), GameDependencies { field.draws, nullptr });
    if (const QString error = Startup::finishFirstScreen(); !error.isEmpty())
        return fail({ error });
    // A picture whose header was fine but whose pixels are not ends the program the same way,
    // only later.
    Images::instance().setFailureHandler([](const QString& message) {
        fail({ message });
        QCoreApplication::exit(1);
    });
    exitAfterFirstFrameWhenAsked(app);
    QTimer::singleShot(0, &app, &ChatApp::showWhenReady);
    return application.exec();
}

}

int main(int argc, char** argv)
{
    keepLargeAllocationsMapped();
    // Every way out, a failed start included, comes here with everything of the game's gone.
    endProcess(play(argc, argv));
}
