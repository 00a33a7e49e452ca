#pragma once

#include "platform/Workspace.h"

#include <QHash>
#include <QIcon>

// A workspace set by the test: what runs, what is in front, the windows, where applications are
// installed. Changes made through activate / launch / terminate emit the workspace's signals.
class FakeWorkspace final : public Workspace {
    Q_OBJECT

public:
    static constexpr qint64 kOwnPid = 4242;

    std::optional<Application> frontmost;
    QList<Application> running;
    QList<Window> windowList;
    QHash<QString, QString> installed; // bundle identifier → application path
    QHash<QString, QIcon> icons; // application path → icon
    mutable int iconRequests = 0;

    static Application app(qint64 pid, const std::optional<QString>& bundleID, const QString& executable = {});

    using Workspace::runningApplications;
    std::optional<Application> frontmostApplication() const override { return frontmost; }
    QList<Application> runningApplications() const override { return running; }
    std::optional<Application> application(qint64 pid) const override;
    QList<Window> windows() const override { return windowList; }
    std::optional<QString> applicationPath(const QString& bundleID) const override;
    QIcon icon(const QString& applicationPath) const override;
    qint64 ownPid() const override { return kOwnPid; }

    // Brings the application to the front (it runs from then on) and says so.
    void activate(const Application& application);
    void launch(const Application& application);
    void terminate(qint64 pid);
};
