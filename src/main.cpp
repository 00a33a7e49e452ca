#include "app/AppState.h"
#include "platform/FontConfig.h"
#include "platform/Localization.h"
#include "platform/MemoryRelease.h"
#include "platform/Paths.h"
#include "platform/QuitSignals.h"
#include "platform/Settings.h"
#include "platform/SingleInstance.h"
#include "platform/WorkPools.h"
#include "ui/diagnostics/StartupTrace.h"
#include "ui/diagnostics/WindowSnapshot.h"
#include "ui/shell/ApplicationIdentity.h"
#include "ui/shell/GlyphoraApp.h"
#include "ui/shell/LaunchNotice.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // A quit asked for while the program starts (a logout just after login) is kept until the event loop
    // can honour it.
    QuitSignals::catchEarly();
    MemoryRelease::limitHeaps();
    // The window's own fontconfig configuration, made before the platform's font database would make one
    // that opens every file of the font folders: a FIFO there would hold the window for ever. It holds the
    // system's font folders only: Qt maps the files it draws with, and a user's font rewritten in place
    // while we run must not take the window down with it. The program's own configuration (every folder)
    // is made by the first work that needs it, off the way to the window's first paint.
    FontConfig::publishInterfaceConfiguration();
    // QApplication takes its own options out of argv; the diagnostics read the arguments as given.
    WindowSnapshot::keepProcessArguments(argc, argv);
    QApplication application(argc, argv);
    ApplicationIdentity::apply(application);
    // The desktop's SIGTERM at logout (and Ctrl+C) quits as the File menu's command does, once the event
    // loop runs.
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &application, &QApplication::quit);

    Settings settings;
    Localization::installTranslator(application, Localization::resolve(Localization::storedChoice(settings)));

    // A second launch shows the running program's window instead of opening the same library again.
    LaunchNotice launchNotice(quitSignals);
    SingleInstance instance(Paths::dataFolder(), Paths::runtimeFolder());
    // A first instance that is frozen would otherwise hold a launch asked to quit for the whole wait.
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &instance, &SingleInstance::abandon);
    const SingleInstance::Claim claim = instance.claim();
    switch (claim.outcome) {
    case SingleInstance::Claim::Outcome::claimed:
        break;
    case SingleInstance::Claim::Outcome::raised:
    case SingleInstance::Claim::Outcome::abandoned:
        return 0;
    case SingleInstance::Claim::Outcome::unresponsive:
        std::fprintf(stderr, "Glyphora: %s\n", qPrintable(claim.message));
        launchNotice.show(claim.message);
        return 1;
    case SingleInstance::Claim::Outcome::unguarded:
        // Said, then the program runs: refusing to start would be worse.
        std::fprintf(stderr, "Glyphora: %s\n", qPrintable(claim.message));
        if (!launchNotice.show(claim.message))
            return 0;
        break;
    }
    if (launchNotice.quitRequested())
        return 0;

    GlyphoraApp glyphora(settings);
    StartupTrace::installIfRequested(glyphora.state().library());
    glyphora.showMainWindow();
    QObject::connect(&instance, &SingleInstance::activationRequested, &glyphora, &GlyphoraApp::showMainWindow);
    const int status = application.exec();
    // Background work ends before anything it may reach goes: the state's services, and fontconfig's
    // configuration, which the application's destruction takes away. A worker that outlasts the wait
    // ends the process before that teardown, once the settings are written.
    return WorkPools::finishQuit(status, [&settings] { settings.sync(); });
}
