// The program as main() runs it, in the environment the test gives it (a sandboxed home whose watched
// folder holds many font files), asked to quit a given number of milliseconds after its window shows:
//   quit_probe quit <ms>      through the application's quit, as the File menu's command does
//   quit_probe sigterm <ms>   by a SIGTERM to itself, as the desktop sends at logout
// The exit status is the program's own: 0 after a clean quit.
#include "platform/FontConfig.h"
#include "platform/QuitSignals.h"
#include "platform/Settings.h"
#include "platform/WorkPools.h"
#include "ui/shell/GlyphoraApp.h"

#include <QApplication>
#include <QTimer>

#include <csignal>

int main(int argc, char** argv)
{
    QuitSignals::catchEarly();
    // The program's own fontconfig configuration, made before the platform's font database would make one
    // that opens every file of the font folders: a FIFO there would hold the window for ever.
    FontConfig::reinitialize();
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3)
        return 2;
    const bool bySignal = arguments.at(1) == QLatin1String("sigterm");
    const int delay = arguments.at(2).toInt();

    Settings settings;
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &application, &QApplication::quit);
    GlyphoraApp glyphora(settings);
    glyphora.showMainWindow();
    QTimer::singleShot(delay, &application, [bySignal, &settings, delay] {
        // Written only when the settings are, at a clean quit.
        settings.setValue(QStringLiteral("quitProbeDelay"), delay);
        if (bySignal)
            std::raise(SIGTERM);
        else
            QApplication::quit();
    });
    const int status = application.exec();
    // Background work ends before anything it may reach goes: the state's services, and fontconfig's
    // configuration, which the application's destruction takes away. A worker that outlasts the wait
    // ends the process before that teardown, once the settings are written.
    return WorkPools::finishQuit(status, [&settings] { settings.sync(); });
}
