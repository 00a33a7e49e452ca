#pragma once

#include "bridge/HostApp.h"
#include "platform/Workspace.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>

// The live side of the host applications, over the workspace: where a host is installed, whether it
// runs, its icon, the hosts most recently brought to the front and the host to target when the user
// names none. One instance lives as long as the program (AppState owns it); main thread only, except
// for the members marked otherwise.
class HostApps : public QObject {
    Q_OBJECT

public:
    explicit HostApps(Workspace& workspace, QObject* parent = nullptr);

    Workspace& workspace() const { return m_workspace; }

    // Any thread: these ask the system on every call.
    // The first of the host's bundle identifiers that the system knows an installed application for.
    std::optional<QString> applicationURL(HostApp host) const;
    bool isInstalled(HostApp host) const { return applicationURL(host).has_value(); }
    bool isRunning(HostApp host) const;
    // DaVinci Resolve's install folder (the executable is <folder>/bin/resolve); /opt/resolve, its
    // documented place, when the system knows no install.
    QString resolveInstallFolder() const;
    // The interpreter Resolve ships from 21.1, <install folder>/ResolvePython, whether or not it is there.
    QString resolveEmbeddedPython() const;
    // The interpreter DaVinci Resolve's scripts run in: its own ResolvePython when that is an executable file,
    // else the system's python3 found on PATH; nothing when neither is there, and for every other host.
    std::optional<QString> resolvePythonURL(HostApp host) const;

    // The application's icon, fetched once per host; nothing (and nothing kept) while it is not installed.
    std::optional<QIcon> appIcon(HostApp host);

    // Starts keeping `recentlyActive`; later calls do nothing.
    void startTrackingActivity();
    // Most recent first, each host at most once; hosts that quit stay.
    const QList<HostApp>& recentlyActive() const { return m_recentlyActive; }

    // The host owning the frontmost window of the normal layer that belongs to another process.
    std::optional<HostApp> frontmostByWindow() const;
    // The frontmost application when it is a host; else the most recently active host still running; else
    // the host of the frontmost normal window; else the first running host in case order.
    std::optional<HostApp> bestRunning() const;

signals:
    void recentlyActiveChanged();

private:
    void noteActivated(const Workspace::Application& application);
    // The same, with each window's process looked up by `application`.
    std::optional<HostApp> frontmostByWindow(
        const std::function<std::optional<Workspace::Application>(qint64)>& application) const;
    static bool runsIn(HostApp host, const QList<Workspace::Application>& running);

    Workspace& m_workspace;
    bool m_tracking = false;
    QList<HostApp> m_recentlyActive;
    QHash<HostApp, QIcon> m_iconCache;
};
