/*
 * Registers the program's names, version and desktop file name with Qt, and sets the window icon.
 * The icon is taken from the theme under the desktop id, with the built-in SVG resource of the
 * same name as fallback.
 */
#include "ui/shell/ApplicationIdentity.h"

#include <QGuiApplication>

namespace ApplicationIdentity {

QIcon icon()
{
    return QIcon::fromTheme(
        QLatin1String(kDesktopId), QIcon(QStringLiteral(":/desktop/%1.svg").arg(QLatin1String(kDesktopId))));
}

void apply(QGuiApplication& application)
{
    QGuiApplication::setOrganizationName(QLatin1String(kOrganizationName));
    QGuiApplication::setApplicationName(QLatin1String(kApplicationName));
    QGuiApplication::setApplicationVersion(QStringLiteral(GLYPHORA_VERSION));
    QGuiApplication::setDesktopFileName(QLatin1String(kDesktopId));
    application.setWindowIcon(icon());
}

} // namespace ApplicationIdentity
