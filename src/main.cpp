#include "platform/Localization.h"
#include "platform/Settings.h"
#include "ui/diagnostics/WindowSnapshot.h"
#include "ui/shell/GlyphoraApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // QApplication takes its own options out of argv; the diagnostics read the arguments as given.
    WindowSnapshot::keepProcessArguments(argc, argv);
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Sablewick"));
    QApplication::setApplicationName(QStringLiteral("Glyphora"));
    QApplication::setApplicationVersion(QStringLiteral(GLYPHORA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("glyphora"));

    Settings settings;
    Localization::installTranslator(application, Localization::resolve(Localization::storedChoice(settings)));

    GlyphoraApp glyphora(settings);
    glyphora.showMainWindow();
    return application.exec();
}
