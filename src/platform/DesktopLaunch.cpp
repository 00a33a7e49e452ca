#include "platform/DesktopLaunch.h"

#include <QCoro/QCoroProcess>

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace DesktopLaunch {

QCoro::Task<bool> open(QUrl url)
{
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty())
        co_return QDesktopServices::openUrl(url);
    // Owned by this call until it ends, then by nobody: the program xdg-open starts may outlive the window
    // that asked, and ending the process object would end it.
    auto* process = new QProcess;
    process->setProgram(xdgOpen);
    process->setArguments({ url.toString(QUrl::FullyEncoded) });
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    if (!co_await qCoro(process).start()) {
        process->deleteLater();
        co_return false;
    }
    if (!co_await qCoro(process).waitForFinished(kAnswerMs)) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        co_return true;
    }
    const bool answered = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    process->deleteLater();
    co_return answered;
}

} // namespace DesktopLaunch
