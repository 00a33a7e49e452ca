#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

#include <optional>

// The desktop as the host bridge sees it: which application is in front, which applications run, the
// on-screen windows from front to back. Applications keep a bundle identifier as their identity, given
// by a table of executables; an application the table does not know has none.
//
// The launch and termination signals only speak of applications with a bundle identifier: the program
// has nothing to say about the others, and a desktop starts and ends short processes all the time.
class Workspace : public QObject {
    Q_OBJECT

public:
    struct Application {
        qint64 pid = 0;
        QString executable; // the running file's path, as /proc names it
        std::optional<QString> bundleID;
        bool operator==(const Application& other) const = default;
    };

    // An on-screen window. Layer 0 is the normal window layer: ordinary and dialog windows that are
    // neither kept above nor below the others. Panels kept above, docks and windows kept below sit on
    // other layers.
    struct Window {
        int layer = 0;
        qint64 pid = 0; // 0 when the window names no process
        QRect bounds; // frame, in root (screen) coordinates
        QString owner; // the window's class name
        bool operator==(const Window& other) const = default;
    };

    static constexpr int kNormalLayer = 0;
    static constexpr int kBelowLayer = -1;
    static constexpr int kAboveLayer = 3;
    static constexpr int kDockLayer = 20;

    // Executable path → bundle identifier: the applications the program can name. Adobe's applications
    // do not run on Linux and have no entry.
    using BundleTable = QHash<QString, QString>;
    static BundleTable programBundleTable();

    using QObject::QObject;

    virtual std::optional<Application> frontmostApplication() const = 0;
    virtual QList<Application> runningApplications() const = 0;
    // The running applications with this bundle identifier (exact, case-sensitive).
    QList<Application> runningApplications(const QString& bundleID) const;
    virtual std::optional<Application> application(qint64 pid) const = 0;
    // Front to back; desktop elements and windows not on screen are left out.
    virtual QList<Window> windows() const = 0;
    // Where the application with this bundle identifier is installed, when it is.
    virtual std::optional<QString> applicationPath(const QString& bundleID) const = 0;
    // The icon of the application installed at this path; null when none is known.
    virtual QIcon icon(const QString& applicationPath) const = 0;
    virtual qint64 ownPid() const = 0;

signals:
    void applicationActivated(const Workspace::Application& application);
    void applicationLaunched(const Workspace::Application& application);
    void applicationTerminated(const Workspace::Application& application);
};
