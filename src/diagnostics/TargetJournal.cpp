/*
 * Records, once per interval, which host application an apply would target and the facts behind
 * that choice. start() reads the desktop entries on a worker pool, turns on activity tracking and
 * builds the naming function, then awaits run(). run() polls the HostApps object, formats each
 * reading with line() and rewrites the whole file. requestedPath() resolves the journal argument
 * with the CaptureOptions helpers.
 */
#include "diagnostics/TargetJournal.h"

#include "bridge/HostApps.h"
#include "diagnostics/CaptureOptions.h"
#include "diagnostics/SideFiles.h"
#include "platform/DesktopEntries.h"
#include "platform/Guarded.h"
#include "platform/Scheduler.h"
#include "platform/WorkPools.h"

#include <QCoro/QCoroFuture>

#include <QFileInfo>
#include <QLocale>
#include <QtConcurrent>

#include <memory>

namespace TargetJournal {

namespace {

QString hostName(std::optional<HostApp> host)
{
    return host ? host->displayName() : QStringLiteral("aucune");
}

} // namespace

QString line(int second, const std::optional<QString>& frontmostName, std::optional<HostApp> target,
    const QList<HostApp>& recentlyActive, std::optional<HostApp> frontWindowHost)
{
    QStringList recent;
    // Each recent host's name is quoted, and the names are joined by a comma and a space: ["A",
    // "B"]; an empty list gives [].
    for (const HostApp host : recentlyActive)
        recent.append(QLatin1Char('"') + host.displayName() + QLatin1Char('"'));
    const QString front = frontmostName && !frontmostName->isEmpty() ? *frontmostName : QStringLiteral("?");
    return QString::number(second) + QStringLiteral("s  premier plan=") + front + QStringLiteral("  cible=")
        + hostName(target) + QStringLiteral("  recentes=[") + recent.join(QStringLiteral(", "))
        + QStringLiteral("]  fenetre=") + hostName(frontWindowHost);
}

std::optional<QString> requestedPath(const QStringList& arguments, const QString& currentFolder)
{
    const std::optional<QString> path = CaptureOptions::value(arguments, QStringLiteral("--journal-cible"));
    if (!path)
        return std::nullopt;
    // Relative paths are taken from currentFolder.
    return CaptureOptions::absolutePath(*path, currentFolder);
}

QCoro::Task<> run(QString path, QPointer<HostApps> hosts, Scheduler& scheduler, ApplicationName nameOf)
{
    QStringList lines;
    // Each pass rewrites the file with every line so far; the lines are joined by line feeds, and
    // the file ends without one.
    for (int second = 0; second < kLineCount; ++second) {
        // The QPointer becomes null once HostApps is destroyed, which ends the journal at the next
        // pass.
        if (!hosts)
            co_return;
        const Workspace& workspace = hosts->workspace();
        std::optional<QString> front;
        // With no front application, front stays empty and line() shows "?".
        if (const std::optional<Workspace::Application> application = workspace.frontmostApplication())
            front = nameOf(*application);
        lines.append(line(second, front, hosts->bestRunning(), hosts->recentlyActive(), hosts->frontmostByWindow()));
        SideFiles::writeText(path, lines.join(QLatin1Char('\n')));
        co_await scheduler.sleep(kInterval);
    }
}

QCoro::Task<> start(QString path, QPointer<HostApps> hosts, Scheduler& scheduler, QString ownName)
{
    // The locale name is read on the calling thread and captured by value for the worker.
    const QString language = QLocale().name();
    auto reading = Guarded::result(
        hosts, &WorkPools::utility(),
        [language] { return DesktopEntries::read(DesktopEntries::standardFolders(), language); },
        // A journal without the applications' names is no journal: the capture goes on without it.
        [](const Guarded::Failure&) {});
    std::optional<DesktopEntries> read = co_await reading;
    // An empty result ends start() with no journal written.
    if (!read)
        co_return;
    // Shared ownership lets the naming function keep the entries alive for as long as run() holds
    // it.
    auto entries = std::make_shared<const DesktopEntries>(std::move(*read));
    // The journal follows the hosts as they come forward from now on (tracking twice changes nothing).
    hosts->startTrackingActivity();
    // The own pid is read once here, so the program's own process is named ownName in every line.
    ApplicationName nameOf = applicationName(std::move(entries), hosts->workspace().ownPid(), std::move(ownName));
    // The task is created and then awaited, so start() finishes only after run() ends.
    QCoro::Task<> journal = run(std::move(path), hosts, scheduler, std::move(nameOf));
    co_await journal;
}

ApplicationName applicationName(std::shared_ptr<const DesktopEntries> entries, qint64 ownPid, QString ownName)
{
    // The lambda holds the entries, the pid and the name itself, so it stays usable after start()
    // returns.
    return [entries = std::move(entries), ownPid, ownName = std::move(ownName)](
               const Workspace::Application& application) {
        // Own process first, then the desktop entry, then the executable's file name, so
        // /usr/bin/foo with no entry shows as foo.
        if (application.pid == ownPid)
            return ownName;
        if (const std::optional<QString> name = entries->name(application.executable))
            return *name;
        return QFileInfo(application.executable).fileName();
    };
}

} // namespace TargetJournal
