/*
 * Answers the live questions about hosts by asking the workspace: where a host is installed,
 * whether it runs, its icon, davinciResolve's install folder and interpreter, and which host to
 * target. Most queries read the system afresh on each call; the icon cache and the recently-active
 * list are the only state. startTrackingActivity connects noteActivated to the workspace's
 * activation signal, which keeps that list. bestRunning combines the frontmost application, that
 * list, the running processes and the window list.
 */
#include "bridge/HostApps.h"

#include "platform/MainThread.h"

#include <QFileInfo>
#include <QStandardPaths>

HostApps::HostApps(Workspace& workspace, QObject* parent)
    : QObject(parent)
    , m_workspace(workspace)
{
    GLYPHORA_ASSERT_MAIN_THREAD();
}

std::optional<QString> HostApps::applicationURL(HostApp host) const
{
    // Bundle identifiers are tried in the host's order, so for davinciResolve the first is
    // preferred when both are installed.
    for (const QString& bundleID : host.bundleIDs()) {
        if (auto path = m_workspace.applicationPath(bundleID))
            return path;
    }
    return std::nullopt;
}

bool HostApps::runsIn(HostApp host, const QList<Workspace::Application>& running)
{
    const QStringList bundleIDs = host.bundleIDs();
    // A process with no bundle identifier never counts as a host.
    return std::any_of(running.begin(), running.end(), [&bundleIDs](const Workspace::Application& application) {
        return application.bundleID && bundleIDs.contains(*application.bundleID);
    });
}

bool HostApps::isRunning(HostApp host) const
{
    return runsIn(host, m_workspace.runningApplications());
}

QString HostApps::resolveInstallFolder() const
{
    const auto executable = applicationURL(HostApp::davinciResolve);
    // Two levels up from the executable: /opt/resolve/bin/resolve gives /opt/resolve/bin, then
    // /opt/resolve.
    return executable ? QFileInfo(QFileInfo(*executable).absolutePath()).absolutePath()
                      : QStringLiteral("/opt/resolve");
}

QString HostApps::resolveEmbeddedPython() const
{
    return resolveInstallFolder() + QStringLiteral("/ResolvePython");
}

std::optional<QString> HostApps::resolvePythonURL(HostApp host) const
{
    if (host != HostApp::davinciResolve)
        return std::nullopt;
    const QFileInfo embedded(resolveEmbeddedPython());
    if (embedded.isFile() && embedded.isExecutable())
        return embedded.absoluteFilePath();
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return std::nullopt;
    return python;
}

std::optional<QIcon> HostApps::appIcon(HostApp host)
{
    GLYPHORA_ASSERT_MAIN_THREAD();
    // A host that is not installed gets no cache entry, so a call after it is installed still
    // finds its icon; once cached, an icon is never refreshed.
    const auto cached = m_iconCache.constFind(host);
    if (cached != m_iconCache.constEnd())
        return cached.value();
    const auto path = applicationURL(host);
    if (!path)
        return std::nullopt;
    const QIcon icon = m_workspace.icon(*path);
    m_iconCache.insert(host, icon);
    return icon;
}

void HostApps::startTrackingActivity()
{
    GLYPHORA_ASSERT_MAIN_THREAD();
    // The flag keeps a second call from making a second connection.
    if (m_tracking)
        return;
    m_tracking = true;
    connect(&m_workspace, &Workspace::applicationActivated, this, &HostApps::noteActivated);
}

void HostApps::noteActivated(const Workspace::Application& application)
{
    if (!application.bundleID)
        return;
    const auto host = HostApp::fromBundleID(*application.bundleID);
    if (!host)
        return;
    // When the host is already first, the list stays as it is and no signal is sent, so repeated
    // activations of one host do not notify.
    if (!m_recentlyActive.isEmpty() && m_recentlyActive.first() == *host)
        return;
    // Removing before prepending keeps each host at most once: with [indesign, photoshop],
    // activating photoshop gives [photoshop, indesign].
    m_recentlyActive.removeAll(*host);
    m_recentlyActive.prepend(*host);
    emit recentlyActiveChanged();
}

std::optional<HostApp> HostApps::frontmostByWindow() const
{
    GLYPHORA_ASSERT_MAIN_THREAD();
    return frontmostByWindow([this](qint64 pid) { return m_workspace.application(pid); });
}

std::optional<HostApp> HostApps::frontmostByWindow(
    const std::function<std::optional<Workspace::Application>(qint64)>& application) const
{
    const qint64 ownPid = m_workspace.ownPid();
    // Memoises the lookup per process for this call, including processes that are no host, so a
    // process with many windows is looked up once.
    QHash<qint64, std::optional<HostApp>> hostByPid;
    for (const Workspace::Window& window : m_workspace.windows()) {
        if (window.layer != Workspace::kNormalLayer || window.pid <= 0 || window.pid == ownPid)
            continue;
        auto known = hostByPid.constFind(window.pid);
        if (known == hostByPid.constEnd()) {
            const auto found = application(window.pid);
            std::optional<HostApp> host;
            if (found && found->bundleID)
                host = HostApp::fromBundleID(*found->bundleID);
            known = hostByPid.insert(window.pid, host);
        }
        // The first window in the list's order whose owner is a host decides; windows of other
        // processes are skipped and the walk goes on.
        if (known.value())
            return known.value();
    }
    return std::nullopt;
}

std::optional<HostApp> HostApps::bestRunning() const
{
    GLYPHORA_ASSERT_MAIN_THREAD();
    if (const auto front = m_workspace.frontmostApplication(); front && front->bundleID) {
        if (const auto host = HostApp::fromBundleID(*front->bundleID))
            return host;
    }
    // One look at the running processes serves every "is it running" of this choice.
    const QList<Workspace::Application> running = m_workspace.runningApplications();
    // Recency comes before window order; a listed host that has quit is passed over because runsIn
    // checks the listing just taken.
    for (const HostApp host : m_recentlyActive) {
        if (runsIn(host, running))
            return host;
    }
    std::optional<HostApp> firstRunning;
    // Kept both as the last fallback and as proof that some host runs before the window list is
    // read.
    for (const HostApp host : HostApp::allCases()) {
        if (runsIn(host, running)) {
            firstRunning = host;
            break;
        }
    }
    // A window names a host only when that host runs: with none running, the window list (the costliest
    // read of all) has nothing to tell.
    if (!firstRunning)
        return std::nullopt;
    // The processes were just listed: a window's owner is looked up among them rather than read again.
    QHash<qint64, Workspace::Application> hostProcesses;
    // Only host processes are kept, so the lookup yields nothing for any other pid and those
    // windows are skipped without another system query.
    for (const Workspace::Application& application : running) {
        if (application.bundleID && HostApp::fromBundleID(*application.bundleID))
            hostProcesses.insert(application.pid, application);
    }
    const auto windowHost = frontmostByWindow([&hostProcesses](qint64 pid) {
        const auto found = hostProcesses.constFind(pid);
        return found == hostProcesses.cend() ? std::nullopt : std::optional<Workspace::Application>(*found);
    });
    return windowHost ? windowHost : firstRunning;
}
