#pragma once

#include "platform/Scheduler.h"
#include "platform/Workspace.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <chrono>
#include <memory>
#include <optional>

class QSocketNotifier;
struct xcb_connection_t;

// The workspace of an X11 desktop, read with an xcb connection of its own (so it works whatever Qt
// platform the program runs on) and /proc.
//
// - Frontmost: the window named by the root's _NET_ACTIVE_WINDOW, its _NET_WM_PID, that process's
//   executable. A change of that property (PropertyNotify on the root, read through a socket notifier)
//   is an activation when it brings another process to the front.
// - Windows: the root's _NET_CLIENT_LIST_STACKING reversed, or the root's children in reverse stacking
//   order when no window manager keeps that list. Every per-window request is sent before the first
//   reply is read, so a window list costs one round trip rather than one per window and property.
//   A window's own properties (process, type, state, frame extents, class) are read once and kept:
//   their changes and the window's end are selected on the window before that first read, so the
//   server reports any later change (PropertyNotify, DestroyNotify) before the reply to the list read
//   that starts every call, and the entry goes before it could be used. Its attributes, geometry and
//   place on the screen change without a reliable event (a frame moved by the window manager, a parent
//   unmapped) and are read on every call.
// - Running applications: a /proc scan per call; launches and terminations come from the same scan,
//   repeated every 2 s on the scheduler while anyone listens for them. Only this user's processes are
//   this desktop's applications, and a process with a bundle identifier only once it has a top-level
//   window on this display: the display its environment names proves nothing (one started over ssh or
//   as a service names none), so one without a window here, still starting or of another session, is
//   left out.
// Without a display there is no frontmost application, no window and so no application with a bundle
// identifier; the others are still listed.
class X11Workspace final : public Workspace {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kLaunchPollInterval { 2000 };

    // An empty display name means $DISPLAY.
    explicit X11Workspace(const QByteArray& displayName = {}, BundleTable table = programBundleTable(),
        Scheduler* scheduler = nullptr, QObject* parent = nullptr);
    ~X11Workspace() override;

    bool hasDisplay() const { return m_connection != nullptr; }
    // The user whose processes are this desktop's: the program's own by default.
    void setUserId(uint user) { m_userId = user; }

    using Workspace::runningApplications;
    std::optional<Application> frontmostApplication() const override;
    QList<Application> runningApplications() const override;
    std::optional<Application> application(qint64 pid) const override;
    QList<Window> windows() const override;
    std::optional<QString> applicationPath(const QString& bundleID) const override;
    QIcon icon(const QString& applicationPath) const override;
    qint64 ownPid() const override;

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    struct Atoms;
    struct PropertyReads;
    // A window's own properties, as the rules read them.
    struct WindowProperties {
        qint64 pid = 0; // 0 when the window names no process
        QList<quint32> types;
        QList<quint32> states;
        QList<quint32> frameExtents;
        QString windowClass;
    };

    Application describe(qint64 pid, const QString& executable) const;
    // Whether the process names one of this display's top-level windows as its own. `windowPids` holds
    // the processes of those windows once read, for the next call.
    bool hasWindowHere(qint64 pid, std::optional<QSet<qint64>>& windowPids) const;
    // The top-level windows, bottom to top.
    QList<quint32> stackedWindows() const;
    QSet<qint64> windowPids() const;
    std::optional<quint32> activeWindow() const;
    std::optional<qint64> windowPid(quint32 window) const;
    // Sends the property reads of the windows not kept yet, each after the selection of its events.
    PropertyReads requestProperties(const QList<quint32>& windows) const;
    // Keeps what the reads answered; a window that is gone keeps nothing.
    void keepProperties(const PropertyReads& reads) const;
    // Reads the kept properties of these windows, reading those not kept first (one round trip).
    void readProperties(const QList<quint32>& windows) const;
    // Handles the events already read off the socket (fromSocket: and those waiting on it). Called right
    // after a reply, it brings the kept properties up to the moment that reply was sent.
    void takeEvents(bool fromSocket) const;
    void readEvents();
    // Replies read while waiting may have pulled events off the socket, which then never wakes the
    // notifier: look at the queue once the current call is over.
    void drainLater() const;
    void activeWindowChanged();
    void startLaunchPolling();
    void pollLaunches();

    BundleTable m_table;
    Scheduler* m_scheduler;
    uint m_userId;
    xcb_connection_t* m_connection = nullptr;
    quint32 m_root = 0;
    std::unique_ptr<Atoms> m_atoms;
    std::unique_ptr<QSocketNotifier> m_notifier;
    mutable bool m_drainQueued = false;
    mutable bool m_activeChanged = false; // seen by takeEvents, reported by readEvents
    mutable QHash<quint32, WindowProperties> m_properties; // by window
    qint64 m_activePid = 0;
    bool m_polling = false;
    Scheduler::TimerId m_pollTask = 0;
    QHash<qint64, Application> m_launched; // pid → application with a bundle identifier
};
