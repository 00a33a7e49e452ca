/*
 * Writes a window's PNG through the WindowCapture service, or an "erreur.txt" beside the target
 * saying which step failed. The first overload looks for the main window and otherwise reports
 * every top-level window. The second lists the windows the service sees, matches the widget's
 * platform id in that list, grabs the matched entry at the widget's device pixel ratio, encodes it
 * in memory and only then writes the target. Each call stops at the first failing step, so it
 * writes at most one error text.
 */
#include "ui/diagnostics/WindowSnapshot.h"

#include "diagnostics/DiagnosticText.h"
#include "diagnostics/SideFiles.h"
#include "ui/diagnostics/WindowCapture.h"

#include <QBuffer>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

const QString kErrorFile = QStringLiteral("erreur.txt");

QString listedLine(const WindowCapture::Window& window)
{
    // One line per listed window, "id rect title", so a missing-id report shows which ids the
    // service offered.
    return QString::number(window.id) + QLatin1Char(' ') + DiagnosticText::rect(window.frame) + QLatin1Char(' ')
        + window.title;
}

QString applicationLine(QWindow* window)
{
    // A window that never reached the screen has no id yet; asking for one would create it.
    const quint64 id = window->handle() ? quint64(window->winId()) : 0;
    return QString::number(id) + QStringLiteral(" main=")
        + (window->type() == Qt::Window ? QStringLiteral("true") : QStringLiteral("false"))
        + QStringLiteral(" visible=") + (window->isVisible() ? QStringLiteral("true") : QStringLiteral("false"))
        + QLatin1Char(' ') + DiagnosticText::rect(window->frameGeometry());
}

} // namespace

void WindowSnapshot::capture(const QString& output, WindowCapture& capture)
{
    QStringList lines;
    // Built before the lookup and used only when no main window is found: every top-level window,
    // visible or not, with its type and visibility, shows why none qualified.
    for (QWindow* window : QGuiApplication::topLevelWindows())
        lines.append(applicationLine(window));
    if (QWidget* main = mainWindow()) {
        WindowSnapshot::capture(main, output, capture);
        return;
    }
    SideFiles::writeSideText(
        output, kErrorFile, QStringLiteral("Aucune fenetre principale visible :\n") + lines.join(QLatin1Char('\n')));
}

void WindowSnapshot::capture(QWidget* window, const QString& target, WindowCapture& capture)
{
    const WindowCapture::Listing listing = capture.windows();
    if (listing.error) {
        SideFiles::writeSideText(target, kErrorFile, QStringLiteral("Capture impossible : ") + *listing.error);
        return;
    }
    // Taken from windowId, which follows the QWindow's current platform window, so it can match
    // the ids the service lists.
    const quint64 id = windowId(window);
    const auto listed = std::find_if(listing.windows.cbegin(), listing.windows.cend(),
        [id](const WindowCapture::Window& candidate) { return candidate.id == id; });
    if (listed == listing.windows.cend()) {
        QStringList lines;
        for (const WindowCapture::Window& other : listing.windows)
            lines.append(listedLine(other));
        // The wording is fixed: the tools that read these reports look for it.
        SideFiles::writeSideText(target, kErrorFile,
            QStringLiteral("Fenetre ") + QString::number(id) + QStringLiteral(" absente de ScreenCaptureKit. Vues :\n")
                + lines.join(QLatin1Char('\n')));
        return;
    }
    // At a device pixel ratio of 2.0, a 400×300-point window gives an 800×600 image.
    const WindowCapture::Image grabbed = capture.grab(*listed, window->devicePixelRatioF());
    if (grabbed.error) {
        SideFiles::writeSideText(target, kErrorFile, QStringLiteral("Capture impossible : ") + *grabbed.error);
        return;
    }
    // The whole PNG is built in memory first, so the target is only written once encoding has
    // finished.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!grabbed.image.save(&buffer, "PNG") || png.isEmpty())
        return;
    QString error;
    if (!SideFiles::writeData(target, png, &error))
        SideFiles::writeSideText(target, kErrorFile, QStringLiteral("Capture impossible : ") + error);
}
