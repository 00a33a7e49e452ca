/*
 * Stands in for the platform workspace in tests: the test fills the public lists directly, the
 * lookups search them, and activate, launch and terminate change that state before emitting the
 * matching signal, so a slot connected to the signal already sees the new state.
 */
#include "FakeWorkspace.h"

Workspace::Application FakeWorkspace::app(qint64 pid, const std::optional<QString>& bundleID, const QString& executable)
{
    Application application;
    application.pid = pid;
    application.bundleID = bundleID;
    // An empty executable gets a path built from the pid: pid 7 gives /usr/bin/app-7, so each fake
    // application has its own executable.
    application.executable = executable.isEmpty() ? QStringLiteral("/usr/bin/app-%1").arg(pid) : executable;
    return application;
}

std::optional<Workspace::Application> FakeWorkspace::application(qint64 pid) const
{
    for (const Application& application : running) {
        if (application.pid == pid)
            return application;
    }
    return std::nullopt;
}

std::optional<QString> FakeWorkspace::applicationPath(const QString& bundleID) const
{
    const auto found = installed.constFind(bundleID);
    return found == installed.constEnd() ? std::nullopt : std::optional(found.value());
}

QIcon FakeWorkspace::icon(const QString& applicationPath) const
{
    // Counted even when no icon is stored for the path; the member is mutable so this const lookup
    // can count.
    ++iconRequests;
    return icons.value(applicationPath);
}

void FakeWorkspace::activate(const Application& application)
{
    // Matched by pid only: an application already running is not added twice, and its stored entry
    // keeps the fields it had.
    if (!this->application(application.pid))
        running.append(application);
    frontmost = application;
    emit applicationActivated(application);
}

void FakeWorkspace::launch(const Application& application)
{
    // Unlike activate, there is no check for the pid, so launching the same application twice
    // lists it twice.
    running.append(application);
    emit applicationLaunched(application);
}

void FakeWorkspace::terminate(qint64 pid)
{
    for (qsizetype i = 0; i < running.size(); ++i) {
        if (running[i].pid == pid) {
            const Application gone = running.takeAt(i);
            // The front application is dropped only when it is the one that ends; an unknown pid
            // changes nothing and emits nothing.
            if (frontmost && frontmost->pid == pid)
                frontmost.reset();
            emit applicationTerminated(gone);
            return;
        }
    }
}
