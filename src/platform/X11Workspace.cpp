/*
 * Implements Workspace on an X11 display through xcb, taking processes from ProcessTable and
 * windows from the root's active-window property and stacking list. Only the current user's
 * processes count, and one with a bundle identifier counts only while a window on this display
 * names its pid. Each window's pid, types, states, frame extents and class are kept in
 * m_properties, requested in batches and dropped when a PropertyNotify or DestroyNotify for that
 * window arrives. Events come through a QSocketNotifier on the connection's socket; every query
 * also queues a readEvents() through drainLater(), because blocking replies can pull events into
 * xcb's queue without waking the notifier. Launch and termination signals come from polling on the
 * scheduler, which starts when one of them is first connected. Once the connection fails, every
 * query answers empty.
 */
#include "platform/X11Workspace.h"

#include "platform/ProcessTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// xcb hands out replies and events as malloc'd blocks that the caller frees with free(), so Reply
// releases them with std::free instead of delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// Waits for the reply to a property request and frees any error, so a window that has gone
// meanwhile gives a null reply instead of an error the caller must handle.
Reply<xcb_get_property_reply_t> propertyReply(xcb_connection_t* connection, xcb_get_property_cookie_t cookie)
{
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, &error));
    std::free(error);
    return reply;
}

// The 32-bit items of a property (windows, atoms, cardinals); empty for any other format.
QList<quint32> items32(const xcb_get_property_reply_t* reply)
{
    QList<quint32> items;
    if (!reply || reply->format != 32)
        return items;
    // xcb_get_property_value_length counts bytes, so 16 bytes of format 32 give 4 items.
    const int count = xcb_get_property_value_length(reply) / 4;
    const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply));
    items.reserve(count);
    for (int i = 0; i < count; ++i)
        items.append(values[i]);
    return items;
}

// WM_CLASS holds "instance\0class\0": the class names the application.
QString windowClass(const xcb_get_property_reply_t* reply)
{
    if (!reply || reply->format != 8)
        return QString();
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply));
    // Example: "xterm\0XTerm\0" splits into "xterm", "XTerm" and "", and the answer is "XTerm";
    // with only an instance, or an empty class, the first part is used.
    const QList<QByteArray> parts = QByteArray(bytes, xcb_get_property_value_length(reply)).split('\0');
    if (parts.size() >= 2 && !parts[1].isEmpty())
        return QString::fromUtf8(parts[1]);
    return parts.isEmpty() ? QString() : QString::fromUtf8(parts[0]);
}

// The program a desktop entry's Exec line starts: its first word, quotes removed, found on PATH when
// it is not a path.
QString execProgram(const QString& exec)
{
    const QString line = exec.trimmed();
    QString program;
    if (line.startsWith(QLatin1Char('"'))) {
        // Example: "\"/opt/a b\" %U" finds the closing quote at index 9 and takes mid(1, 8),
        // "/opt/a b"; with no closing quote, mid(1, -1) runs to the end of the line.
        const qsizetype end = line.indexOf(QLatin1Char('"'), 1);
        program = line.mid(1, end < 0 ? -1 : end - 1);
    } else {
        // Unquoted, the first space ends the program: "gimp %U" gives "gimp".
        program = line.section(QLatin1Char(' '), 0, 0);
    }
    if (program.isEmpty() || program.startsWith(QLatin1Char('/')))
        return program;
    // findExecutable answers empty when the name is not on PATH; the canonical path of an empty
    // string is empty and never equals a non-empty target.
    return QStandardPaths::findExecutable(program);
}

// The Icon of the first desktop entry (in the freedesktop search order) whose Exec starts this program.
QIcon desktopEntryIcon(const QString& applicationPath)
{
    // Compared by canonical path, so a symlink on either side still matches its target; a path
    // that does not exist ends the search with no icon.
    const QString target = QFileInfo(applicationPath).canonicalFilePath();
    if (target.isEmpty())
        return QIcon();
    // ApplicationsLocation lists the user's writable folder first, so a user's own entry wins over
    // a system one; within a folder, files are taken in name order.
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList({ QStringLiteral("*.desktop") }, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            // Files over 256 KiB are skipped unread, as are files that cannot be opened.
            if (file.size() > 256 * 1024 || !file.open(QIODevice::ReadOnly))
                continue;
            QString exec;
            QString icon;
            bool inEntry = false;
            for (const QByteArray& raw : file.readAll().split('\n')) {
                const QString line = QString::fromUtf8(raw).trimmed();
                // Only keys inside the [Desktop Entry] group count: action groups carry their own
                // Exec and Icon lines, which would otherwise overwrite the main ones. Localized
                // keys such as "Icon[de]=" do not start with "Icon=" and are ignored.
                if (line.startsWith(QLatin1Char('[')))
                    inEntry = line == QLatin1String("[Desktop Entry]");
                else if (inEntry && line.startsWith(QLatin1String("Exec=")))
                    exec = line.mid(5);
                else if (inEntry && line.startsWith(QLatin1String("Icon=")))
                    icon = line.mid(5).trimmed();
            }
            if (exec.isEmpty() || icon.isEmpty() || QFileInfo(execProgram(exec)).canonicalFilePath() != target)
                continue;
            // An absolute Icon value names a file; any other value is an icon name looked up in
            // the current icon theme.
            return icon.startsWith(QLatin1Char('/')) ? QIcon(icon) : QIcon::fromTheme(icon);
        }
    }
    return QIcon();
}

} // namespace

// Atoms are interned once per connection; an atom whose reply fails stays XCB_ATOM_NONE.
struct X11Workspace::Atoms {
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
    xcb_atom_t clientListStacking = XCB_ATOM_NONE;
    xcb_atom_t wmPid = XCB_ATOM_NONE;
    xcb_atom_t frameExtents = XCB_ATOM_NONE;
    xcb_atom_t windowType = XCB_ATOM_NONE;
    xcb_atom_t typeNormal = XCB_ATOM_NONE;
    xcb_atom_t typeDialog = XCB_ATOM_NONE;
    xcb_atom_t typeDock = XCB_ATOM_NONE;
    xcb_atom_t typeDesktop = XCB_ATOM_NONE;
    // Any other window type (toolbars, menus, splashes, notifications...) floats above the normal layer.
    QList<xcb_atom_t> typesAbove;
    xcb_atom_t state = XCB_ATOM_NONE;
    xcb_atom_t stateAbove = XCB_ATOM_NONE;
    xcb_atom_t stateBelow = XCB_ATOM_NONE;
    xcb_atom_t stateHidden = XCB_ATOM_NONE;

    void intern(xcb_connection_t* connection)
    {
        static const char* const kNames[] = {
            "_NET_ACTIVE_WINDOW",
            "_NET_CLIENT_LIST_STACKING",
            "_NET_WM_PID",
            "_NET_FRAME_EXTENTS",
            "_NET_WM_WINDOW_TYPE",
            "_NET_WM_WINDOW_TYPE_NORMAL",
            "_NET_WM_WINDOW_TYPE_DIALOG",
            "_NET_WM_WINDOW_TYPE_DOCK",
            "_NET_WM_WINDOW_TYPE_DESKTOP",
            "_NET_WM_STATE",
            "_NET_WM_STATE_ABOVE",
            "_NET_WM_STATE_BELOW",
            "_NET_WM_STATE_HIDDEN",
            "_NET_WM_WINDOW_TYPE_TOOLBAR",
            "_NET_WM_WINDOW_TYPE_MENU",
            "_NET_WM_WINDOW_TYPE_UTILITY",
            "_NET_WM_WINDOW_TYPE_SPLASH",
            "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
            "_NET_WM_WINDOW_TYPE_POPUP_MENU",
            "_NET_WM_WINDOW_TYPE_TOOLTIP",
            "_NET_WM_WINDOW_TYPE_NOTIFICATION",
            "_NET_WM_WINDOW_TYPE_COMBO",
            "_NET_WM_WINDOW_TYPE_DND",
        };
        // The assignments below depend on the order of kNames: every name from index 13 on becomes
        // one of typesAbove, so a new name of any other kind must go before
        // "_NET_WM_WINDOW_TYPE_TOOLBAR" and shift the indices below.
        constexpr int kCount = sizeof(kNames) / sizeof(kNames[0]);
        xcb_intern_atom_cookie_t cookies[kCount];
        // Every request is sent before any reply is awaited, so interning all the names costs one
        // round trip rather than one per name.
        for (int i = 0; i < kCount; ++i)
            cookies[i] = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(kNames[i])), kNames[i]);
        xcb_atom_t atoms[kCount];
        for (int i = 0; i < kCount; ++i) {
            // With no error pointer given, an error of this unchecked request goes to the event
            // queue, where takeEvents() drops it.
            Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookies[i], nullptr));
            atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        }
        activeWindow = atoms[0];
        clientListStacking = atoms[1];
        wmPid = atoms[2];
        frameExtents = atoms[3];
        windowType = atoms[4];
        typeNormal = atoms[5];
        typeDialog = atoms[6];
        typeDock = atoms[7];
        typeDesktop = atoms[8];
        state = atoms[9];
        stateAbove = atoms[10];
        stateBelow = atoms[11];
        stateHidden = atoms[12];
        typesAbove = QList<xcb_atom_t>(atoms + 13, atoms + kCount);
    }
};

// Holds the cookies of one batch of property requests, sent by requestProperties() and collected
// by keepProperties(). Every cookie sent must be collected before the batch is dropped, or its
// reply stays in xcb's queue.
struct X11Workspace::PropertyReads {
    struct Window {
        xcb_window_t window;
        xcb_get_property_cookie_t pid;
        xcb_get_property_cookie_t type;
        xcb_get_property_cookie_t state;
        xcb_get_property_cookie_t extents;
        xcb_get_property_cookie_t windowClass;
    };
    std::vector<Window> windows;
};

X11Workspace::X11Workspace(const QByteArray& displayName, BundleTable table, Scheduler* scheduler, QObject* parent)
    : Workspace(parent)
    , m_table(std::move(table))
    , m_scheduler(scheduler ? scheduler : &realScheduler())
    , m_userId(getuid())
    , m_atoms(std::make_unique<Atoms>())
{
    // xcb_connect sets screenNumber from the display name, so ":0.1" gives 1; the loop below
    // advances to that screen's root.
    int screenNumber = 0;
    xcb_connection_t* connection
        = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
    // xcb_connect returns a connection object even when it fails, and that object must still be
    // disconnected to free it. A failed connection, or a screen number past the last screen,
    // leaves m_connection null.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_root = screens.data->root;
    m_atoms->intern(m_connection);

    // Watching the root's property changes brings the PropertyNotify for _NET_ACTIVE_WINDOW that
    // readEvents() turns into activations.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
    // The notifier fires only when the socket holds unread data; events that xcb has already read
    // into its own queue do not wake it, which is why each query calls drainLater().
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11Workspace::readEvents);

    // Only later changes are activations.
    if (const auto front = frontmostApplication())
        m_activePid = front->pid;
}

// The poll task is cancelled first because its closure captures this; the notifier goes before the
// connection whose descriptor it watches.
X11Workspace::~X11Workspace()
{
    if (m_pollTask != 0)
        m_scheduler->cancel(m_pollTask);
    m_notifier.reset();
    if (m_connection)
        xcb_disconnect(m_connection);
}

// The lookup is by exact string, so a table key matches only the path exactly as ProcessTable
// reports it; an executable that is not in the table gets no bundleID.
Workspace::Application X11Workspace::describe(qint64 pid, const QString& executable) const
{
    Application application;
    application.pid = pid;
    application.executable = executable;
    const auto found = m_table.constFind(executable);
    if (found != m_table.constEnd())
        application.bundleID = found.value();
    return application;
}

// Processes of other users are refused. A process with a bundle identifier counts only while some
// window on this display names its pid; a process without one counts even with no window.
std::optional<Workspace::Application> X11Workspace::application(qint64 pid) const
{
    const auto executable = ProcessTable::executable(pid);
    if (!executable || ProcessTable::owner(pid) != m_userId)
        return std::nullopt;
    Application application = describe(pid, *executable);
    // Left empty, so hasWindowHere() reads the window list only when a bundled process needs it.
    std::optional<QSet<qint64>> windowPids;
    if (application.bundleID && !hasWindowHere(pid, windowPids))
        return std::nullopt;
    return application;
}

QList<Workspace::Application> X11Workspace::runningApplications() const
{
    QList<Application> applications;
    // Shared across the loop, so the window list is read at most once per scan, however many
    // bundled processes there are.
    std::optional<QSet<qint64>> windowPids;
    for (const ProcessTable::Process& process : ProcessTable::scan()) {
        if (process.owner != m_userId)
            continue;
        Application application = describe(process.pid, process.executable);
        if (application.bundleID && !hasWindowHere(process.pid, windowPids))
            continue;
        applications.append(application);
    }
    return applications;
}

// Fills the caller's cache on first use; later calls with the same cache only look up the pid.
bool X11Workspace::hasWindowHere(qint64 pid, std::optional<QSet<qint64>>& windowPids) const
{
    if (!windowPids)
        windowPids = this->windowPids();
    return windowPids->contains(pid);
}

// Reads up to 65536 windows of the window manager's stacking list, which runs bottom to top
// (long_length counts 32-bit units).
QList<quint32> X11Workspace::stackedWindows() const
{
    xcb_connection_t* const c = m_connection;
    QList<quint32> stack = items32(
        propertyReply(c, xcb_get_property(c, 0, m_root, m_atoms->clientListStacking, XCB_ATOM_WINDOW, 0, 65536)).get());
    if (stack.isEmpty()) {
        // No window manager keeps the list: the root's children, bottom to top.
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, m_root), nullptr));
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            stack = QList<quint32>(children, children + xcb_query_tree_children_length(tree.get()));
        }
    }
    return stack;
}

QSet<qint64> X11Workspace::windowPids() const
{
    QSet<qint64> pids;
    if (!m_connection)
        return pids;
    // The order matters: drainLater() queues handling of events that the blocking reads below may
    // pull in, and takeEvents(false) runs before readProperties() so that a change already
    // received drops the stale cache entry and the window is read again.
    drainLater();
    const QList<quint32> stack = stackedWindows();
    takeEvents(false);
    readProperties(stack);
    for (const quint32 window : stack) {
        const auto kept = m_properties.constFind(window);
        // Windows whose properties could not be read, or that carry no _NET_WM_PID, add nothing.
        if (kept != m_properties.cend() && kept->pid != 0)
            pids.insert(kept->pid);
    }
    return pids;
}

// _NET_ACTIVE_WINDOW holds a single window, or None when nothing has focus; a missing property
// also answers nullopt.
std::optional<quint32> X11Workspace::activeWindow() const
{
    const xcb_get_property_cookie_t cookie
        = xcb_get_property(m_connection, 0, m_root, m_atoms->activeWindow, XCB_ATOM_WINDOW, 0, 1);
    const QList<quint32> windows = items32(propertyReply(m_connection, cookie).get());
    if (windows.isEmpty() || windows.first() == XCB_WINDOW_NONE)
        return std::nullopt;
    return windows.first();
}

// A cached window is answered from memory; otherwise only this one window's properties are
// requested.
std::optional<qint64> X11Workspace::windowPid(quint32 window) const
{
    readProperties({ window });
    const auto kept = m_properties.constFind(window);
    if (kept == m_properties.cend() || kept->pid == 0)
        return std::nullopt;
    return kept->pid;
}

X11Workspace::PropertyReads X11Workspace::requestProperties(const QList<quint32>& windows) const
{
    xcb_connection_t* const c = m_connection;
    PropertyReads reads;
    // Selected before the first read: a change the read does not show yet is reported after it.
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    for (const quint32 window : windows) {
        // Cached windows are skipped: an entry stays valid until an event removes it, which is why
        // events are selected on a window before its first read.
        if (m_properties.contains(window))
            continue;
        // STRUCTURE_NOTIFY brings the window's DestroyNotify, which drops its entry; selecting on
        // a window that is already gone yields an error event that takeEvents() discards.
        xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &events);
        // long_length counts 32-bit units: one pid, up to 32 types and 32 states, four frame
        // extents, and up to 1024 bytes of WM_CLASS.
        reads.windows.push_back({ window, xcb_get_property(c, 0, window, m_atoms->wmPid, XCB_ATOM_CARDINAL, 0, 1),
            xcb_get_property(c, 0, window, m_atoms->windowType, XCB_ATOM_ATOM, 0, 32),
            xcb_get_property(c, 0, window, m_atoms->state, XCB_ATOM_ATOM, 0, 32),
            xcb_get_property(c, 0, window, m_atoms->frameExtents, XCB_ATOM_CARDINAL, 0, 4),
            xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256) });
    }
    return reads;
}

void X11Workspace::keepProperties(const PropertyReads& reads) const
{
    for (const PropertyReads::Window& read : reads.windows) {
        // Every reply is collected, even for a window that is gone, so none is left in the queue.
        const auto pid = propertyReply(m_connection, read.pid);
        const auto type = propertyReply(m_connection, read.type);
        const auto state = propertyReply(m_connection, read.state);
        const auto extents = propertyReply(m_connection, read.extents);
        const auto windowClassReply = propertyReply(m_connection, read.windowClass);
        // A window with any of its five replies missing is not cached, so it is requested again
        // next time.
        if (!pid || !type || !state || !extents || !windowClassReply)
            continue;
        const QList<quint32> pids = items32(pid.get());
        // A window without _NET_WM_PID is stored with pid 0, which every caller treats as no
        // process.
        m_properties.insert(read.window,
            { pids.isEmpty() ? 0 : static_cast<qint64>(pids.first()), items32(type.get()), items32(state.get()),
                items32(extents.get()), windowClass(windowClassReply.get()) });
    }
}

void X11Workspace::readProperties(const QList<quint32>& windows) const
{
    const PropertyReads reads = requestProperties(windows);
    // Nothing is sent when every window is already cached.
    if (reads.windows.empty())
        return;
    xcb_flush(m_connection);
    keepProperties(reads);
}

// Goes from the active window to its _NET_WM_PID, then to application(pid), which still applies
// the owner and window checks; any missing link answers nullopt.
std::optional<Workspace::Application> X11Workspace::frontmostApplication() const
{
    if (!m_connection)
        return std::nullopt;
    drainLater();
    const auto window = activeWindow();
    takeEvents(false);
    const auto pid = window ? windowPid(*window) : std::nullopt;
    return pid ? application(*pid) : std::nullopt;
}

QList<Workspace::Window> X11Workspace::windows() const
{
    QList<Window> result;
    if (!m_connection)
        return result;
    drainLater();
    xcb_connection_t* const c = m_connection;

    QList<quint32> stack = stackedWindows();
    takeEvents(false);
    // Reversed so that the result runs front to back.
    std::reverse(stack.begin(), stack.end());

    struct Pending {
        xcb_window_t window;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
    };
    // Property, attribute, geometry and origin requests for every window are all sent before any
    // reply is awaited, then collected in request order.
    const PropertyReads reads = requestProperties(stack);
    std::vector<Pending> pending;
    pending.reserve(stack.size());
    for (const quint32 window : stack) {
        // Translating the window's (0, 0) to the root gives the on-screen origin of its inside,
        // within the border.
        pending.push_back({ window, xcb_get_window_attributes(c, window), xcb_get_geometry(c, window),
            xcb_translate_coordinates(c, window, m_root, 0, 0) });
    }
    xcb_flush(c);
    keepProperties(reads);

    const Atoms& atoms = *m_atoms;
    const WindowProperties none;
    for (const Pending& request : pending) {
        // Every reply is collected, even for a window that is skipped, so none is left in the queue.
        xcb_generic_error_t* error = nullptr;
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, request.attributes, &error));
        std::free(error);
        error = nullptr;
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, request.geometry, &error));
        std::free(error);
        error = nullptr;
        Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c, request.origin, &error));
        std::free(error);

        // Windows that are unmapped or not viewable (for example under an unmapped ancestor) are
        // left out, as are windows in the hidden state, such as minimized ones.
        if (!attributes || !geometry || !origin || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        const auto kept = m_properties.constFind(request.window);
        // A window whose properties could not be read counts as having none: untyped, no states,
        // pid 0 and an empty class.
        const WindowProperties& properties = kept == m_properties.cend() ? none : *kept;
        if (properties.states.contains(atoms.stateHidden))
            continue;

        // The first recognized type decides, since _NET_WM_WINDOW_TYPE lists the most preferred
        // type first. Normal and dialog stay on layer 0, dock goes to 20, desktop is marked
        // INT_MIN and dropped, and the other known types go to 3; unknown atoms are passed over.
        int layer = kNormalLayer;
        bool typed = false;
        for (const quint32 candidate : properties.types) {
            if (candidate == atoms.typeNormal || candidate == atoms.typeDialog) {
                typed = true;
            } else if (candidate == atoms.typeDock) {
                layer = kDockLayer;
                typed = true;
            } else if (candidate == atoms.typeDesktop) {
                layer = INT_MIN;
                typed = true;
            } else if (atoms.typesAbove.contains(candidate)) {
                layer = kAboveLayer;
                typed = true;
            }
            if (typed)
                break;
        }
        if (layer == INT_MIN)
            continue; // desktop elements are not windows of any application
        // An untyped override-redirect window, which the window manager does not manage (a bare
        // menu or tooltip), floats above.
        if (!typed && attributes->override_redirect)
            layer = kAboveLayer;
        // The above and below states move only windows on the normal layer, so a dock in the below
        // state stays on the dock layer.
        if (layer == kNormalLayer && properties.states.contains(atoms.stateAbove))
            layer = kAboveLayer;
        else if (layer == kNormalLayer && properties.states.contains(atoms.stateBelow))
            layer = kBelowLayer;

        // Example: a 100×50 window with a border of 1 whose inside starts at (10, 20) gives (9,
        // 19, 102, 52); frame extents of left 2, right 2, top 24 and bottom 2 then widen it to (7,
        // -5, 106, 78).
        const int border = geometry->border_width;
        QRect bounds(origin->dst_x - border, origin->dst_y - border, geometry->width + 2 * border,
            geometry->height + 2 * border);
        const QList<quint32>& frame = properties.frameExtents;
        if (frame.size() == 4)
            bounds.adjust(-static_cast<int>(frame[0]), -static_cast<int>(frame[2]), static_cast<int>(frame[1]),
                static_cast<int>(frame[3]));

        result.append({ layer, properties.pid, bounds, properties.windowClass });
    }
    return result;
}

// Several paths may map to one bundle identifier; they are sorted so the answer does not depend on
// hash order, and the first that is an existing executable file wins.
std::optional<QString> X11Workspace::applicationPath(const QString& bundleID) const
{
    QStringList paths;
    for (auto it = m_table.constBegin(); it != m_table.constEnd(); ++it) {
        if (it.value() == bundleID)
            paths.append(it.key());
    }
    paths.sort();
    for (const QString& path : paths) {
        const QFileInfo file(path);
        if (file.isFile() && file.isExecutable())
            return path;
    }
    return std::nullopt;
}

QIcon X11Workspace::icon(const QString& applicationPath) const
{
    return desktopEntryIcon(applicationPath);
}

qint64 X11Workspace::ownPid() const
{
    return QCoreApplication::applicationPid();
}

// With fromSocket false, only events that xcb has already queued are handled, such as those read
// in passing by blocking replies; with true, what waits on the socket is read as well.
void X11Workspace::takeEvents(bool fromSocket) const
{
    const Atoms& atoms = *m_atoms;
    while (xcb_generic_event_t* event
        = fromSocket ? xcb_poll_for_event(m_connection) : xcb_poll_for_queued_event(m_connection)) {
        // The top bit marks events that another client sent with SendEvent; masking it lets those
        // count too.
        switch (event->response_type & ~0x80) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
            // A change of the root's active window is only flagged here, and the flag set during a
            // query waits for the readEvents() that drainLater() queued. A change of any cached
            // property drops that window's entry, so it is read again.
            if (property->window == m_root && property->atom == atoms.activeWindow)
                m_activeChanged = true;
            else if (property->atom == atoms.wmPid || property->atom == atoms.windowType
                || property->atom == atoms.state || property->atom == atoms.frameExtents
                || property->atom == XCB_ATOM_WM_CLASS)
                m_properties.remove(property->window);
            break;
        }
        case XCB_DESTROY_NOTIFY:
            m_properties.remove(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
            break;
        default:
            // Errors (a window gone before its events were selected), and the other structure events.
            break;
        }
        std::free(event);
    }
}

void X11Workspace::readEvents()
{
    // Cleared first, so a query made while these events are handled can queue another drain.
    m_drainQueued = false;
    if (!m_connection)
        return;
    if (xcb_connection_has_error(m_connection)) {
        // The server went away: keep the last answers of "nothing" from now on.
        m_notifier.reset();
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        m_properties.clear();
        return;
    }
    takeEvents(true);
    // std::exchange clears the flag as it reads it, so a burst of changes leads to a single check
    // of the front application.
    if (std::exchange(m_activeChanged, false))
        activeWindowChanged();
}

void X11Workspace::drainLater() const
{
    // At most one drain is queued at a time; the method is const so that const queries can call
    // it, hence the const_cast for invokeMethod.
    if (m_drainQueued)
        return;
    m_drainQueued = true;
    auto* self = const_cast<X11Workspace*>(this);
    QMetaObject::invokeMethod(self, &X11Workspace::readEvents, Qt::QueuedConnection);
}

void X11Workspace::activeWindowChanged()
{
    const auto front = frontmostApplication();
    if (!front) {
        // The desktop, or a window without a process: bringing the same application back is news.
        m_activePid = 0;
        return;
    }
    // Example: focus moving between two windows of process 100 emits nothing, but focus going to
    // the desktop resets m_activePid to 0, so a return to process 100 emits again.
    if (front->pid == m_activePid)
        return;
    m_activePid = front->pid;
    emit applicationActivated(*front);
}

void X11Workspace::connectNotify(const QMetaMethod& signal)
{
    // Connecting to either launch or termination signal starts polling; connections to other
    // signals start nothing.
    if (signal == QMetaMethod::fromSignal(&Workspace::applicationLaunched)
        || signal == QMetaMethod::fromSignal(&Workspace::applicationTerminated))
        startLaunchPolling();
}

void X11Workspace::startLaunchPolling()
{
    if (m_polling)
        return;
    m_polling = true;
    // The bundled applications already running are recorded first, so the first poll reports
    // changes only, not every running application as launched.
    for (const Application& application : runningApplications()) {
        if (application.bundleID)
            m_launched.insert(application.pid, application);
    }
    // The task id is kept so that the destructor can cancel the pending poll.
    m_pollTask = m_scheduler->schedule(kLaunchPollInterval, [this] { pollLaunches(); });
}

void X11Workspace::pollLaunches()
{
    // The task that called this has already run; the id of the next task is stored at the end.
    m_pollTask = 0;
    QHash<qint64, Application> current;
    for (const Application& application : runningApplications()) {
        if (application.bundleID)
            current.insert(application.pid, application);
    }
    // Compared by pid and whole Application: a missing pid yields a default Application with pid
    // 0, which never matches. A pid whose executable or bundle identifier changed is reported as
    // terminated, then launched.
    const QHash<qint64, Application> previous = std::exchange(m_launched, current);
    // Every termination is emitted before any launch.
    for (const Application& application : previous) {
        if (current.value(application.pid) != application)
            emit applicationTerminated(application);
    }
    for (const Application& application : current) {
        if (previous.value(application.pid) != application)
            emit applicationLaunched(application);
    }
    m_pollTask = m_scheduler->schedule(kLaunchPollInterval, [this] { pollLaunches(); });
}
