#include "platform/Localization.h"
#include "platform/MemoryRelease.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/SingleInstance.h"
#include "ui/diagnostics/WindowSnapshot.h"
#include "ui/shell/GlyphoraApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    MemoryRelease::limitHeaps();
    // QApplication takes its own options out of argv; the diagnostics read the arguments as given.
    WindowSnapshot::keepProcessArguments(argc, argv);
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Sablewick"));
    QApplication::setApplicationName(QStringLiteral("Glyphora"));
    QApplication::setApplicationVersion(QStringLiteral(GLYPHORA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("glyphora"));

    // A second launch shows the running program's window instead of opening the same library again.
    SingleInstance instance(Paths::runtimeFolder());
    if (!instance.claim())
        return 0;

    Settings settings;
    Localization::installTranslator(application, Localization::resolve(Localization::storedChoice(settings)));

    GlyphoraApp glyphora(settings);
    glyphora.showMainWindow();
    QObject::connect(&instance, &SingleInstance::activationRequested, &glyphora, &GlyphoraApp::showMainWindow);
    return application.exec();
}
