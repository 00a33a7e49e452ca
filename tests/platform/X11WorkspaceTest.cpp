// The X11 workspace against a private Xvfb: the test plays the window manager, writing the EWMH root
// properties itself, and runs copies of `sleep` at paths of a test bundle table as the applications.
#include "platform/X11Workspace.h"
#include "bridge/HostApps.h"

#include "Eventually.h"
#include "FakeScheduler.h"
#include "Sandbox.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const QString kPhotoshopID = QStringLiteral("com.adobe.Photoshop");
const QString kResolveID = QStringLiteral("com.blackmagic-design.DaVinciResolve");

// A client of the test's X server that creates windows and sets their properties, as applications and a
// window manager would.
class XClient {
public:
    explicit XClient(const QByteArray& display)
    {
        // xcb_connect returns a connection object even when it fails, so the error check decides
        // and the destructor can disconnect in either case. When it fails, m_root stays 0.
        m_connection = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~XClient() { xcb_disconnect(m_connection); }
    bool ok() const { return xcb_connection_has_error(m_connection) == 0; }

    xcb_atom_t atom(const char* name)
    {
        // only_if_exists is 0, so a name the server doesn't know yet is created rather than
        // answered as none. The reply is malloc'd by xcb and freed here.
        xcb_intern_atom_reply_t* reply
            = xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    // These are the settings create applies to a new window. A zero pid, a null type, or empty
    // states, class or extents each leave that property unset.
    struct Spec {
        Spec(QRect at, quint32 processId = 0, const char* windowType = nullptr, QList<const char*> windowStates = {},
            QByteArray className = {}, bool isMapped = true, QList<quint32> extents = {})
            : rect(at)
            , pid(processId)
            , type(windowType)
            , states(std::move(windowStates))
            , windowClass(std::move(className))
            , mapped(isMapped)
            , frameExtents(std::move(extents))
        {
        }
        QRect rect;
        quint32 pid;
        const char* type; // "_NET_WM_WINDOW_TYPE_..." or none
        QList<const char*> states; // "_NET_WM_STATE_..."
        QByteArray windowClass; // "instance\0Class\0"
        bool mapped;
        QList<quint32> frameExtents; // left, right, top, bottom
    };

    // A new window, under the id given when there is one (that of a window destroyed before).
    xcb_window_t create(const Spec& spec, xcb_window_t id = 0)
    {
        // Reusing the id of a destroyed window is what the made-again case relies on to put a
        // different window under the same id.
        const xcb_window_t window = id ? id : xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, spec.rect.x(), spec.rect.y(),
            spec.rect.width(), spec.rect.height(), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        if (spec.pid)
            setCardinals(window, "_NET_WM_PID", { spec.pid });
        if (spec.type)
            setAtoms(window, "_NET_WM_WINDOW_TYPE", { spec.type });
        if (!spec.states.isEmpty())
            setAtoms(window, "_NET_WM_STATE", spec.states);
        // The class is sent with its length, both NULs included. The resolve class literal is 16
        // bytes, seven letters and a NUL twice, which is why the tests give QByteArray explicit
        // sizes; without them the bytes would stop at the first NUL.
        if (!spec.windowClass.isEmpty())
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                spec.windowClass.size(), spec.windowClass.constData());
        if (!spec.frameExtents.isEmpty())
            setCardinals(window, "_NET_FRAME_EXTENTS", spec.frameExtents);
        // Properties are written before the map, so a mapped window never lacks them. With mapped
        // false the window stays unmapped, and the first test expects such a window to be left
        // out.
        if (spec.mapped)
            xcb_map_window(m_connection, window);
        xcb_flush(m_connection);
        return window;
    }

    void setCardinals(xcb_window_t window, const char* property, const QList<quint32>& values)
    {
        // Format 32 with values.size() as the count of 32-bit items, replacing whatever the
        // property held.
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom(property), XCB_ATOM_CARDINAL, 32,
            values.size(), values.constData());
        xcb_flush(m_connection);
    }

    void setClass(xcb_window_t window, const QByteArray& windowClass)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
            windowClass.size(), windowClass.constData());
        xcb_flush(m_connection);
    }

    void deleteProperty(xcb_window_t window, const char* property)
    {
        xcb_delete_property(m_connection, window, atom(property));
        xcb_flush(m_connection);
    }

    void destroy(xcb_window_t window)
    {
        xcb_destroy_window(m_connection, window);
        xcb_flush(m_connection);
    }

    // Returns once the server has carried out every request sent so far.
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    // Each name is interned in its own round trip, then the whole list is written at once as one
    // ATOM property replacing the old value.
    void setAtoms(xcb_window_t window, const char* property, const QList<const char*>& names)
    {
        QList<xcb_atom_t> atoms;
        for (const char* name : names)
            atoms.append(atom(name));
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom(property), XCB_ATOM_ATOM, 32,
            atoms.size(), atoms.constData());
        xcb_flush(m_connection);
    }

    // Root properties, bottom to top for the stacking list.
    void setStacking(const QList<xcb_window_t>& windows)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_CLIENT_LIST_STACKING"),
            XCB_ATOM_WINDOW, 32, windows.size(), windows.constData());
        xcb_flush(m_connection);
    }
    void clearStacking()
    {
        // Without the root's stacking list, the workspace has to work from the root's children
        // instead, which the first test checks.
        xcb_delete_property(m_connection, m_root, atom("_NET_CLIENT_LIST_STACKING"));
        xcb_flush(m_connection);
    }
    void setActive(xcb_window_t window)
    {
        // Only the root property is written and no client message is sent: the test plays the
        // window manager that owns this property.
        xcb_change_property(
            m_connection, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1, &window);
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
};

// Copies of `sleep` standing in for host applications, at paths the test's bundle table names.
struct StandIns {
    // It is declared first, so it exists before photoshop and resolve, which are initialised in
    // declaration order by installing into it.
    Sandbox sandbox;
    QString photoshop = install(QStringLiteral("adobe/photoshop"));
    QString resolve = install(QStringLiteral("resolve/bin/resolve"));
    // Each QProcess stays on the heap behind its unique_ptr, so the reference start returns stays
    // valid as the vector grows.
    std::vector<std::unique_ptr<QProcess>> children;

    QString install(const QString& relative)
    {
        const QString path = sandbox.path(QStringLiteral("opt/") + relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The copy gets owner-only read, write and execute, so it runs as the test's user. The
        // tests expect a running copy's executable and bundle ID to come back from these paths.
        QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    Workspace::BundleTable table() const { return { { photoshop, kPhotoshopID }, { resolve, kResolveID } }; }

    // With the test's environment, or with DISPLAY set to this display (empty: none).
    QProcess& start(const QString& path, std::optional<QByteArray> display = std::nullopt)
    {
        children.push_back(std::make_unique<QProcess>());
        // nullopt keeps the inherited environment. An empty value removes DISPLAY and a non-empty
        // one sets it, as the host-identity cases need.
        if (display) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.remove(QStringLiteral("DISPLAY"));
            if (!display->isEmpty())
                environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(*display));
            children.back()->setProcessEnvironment(environment);
        }
        // sleep 60 outlives any test here; the destructor kills whatever is still running.
        children.back()->start(path, { QStringLiteral("60") });
        children.back()->waitForStarted(kEventuallyMs);
        // The start is reported once the program is replaced, a moment before the kernel has laid out its
        // environment: until then /proc reads it empty, as if it named no display.
        const QString environ = QStringLiteral("/proc/%1/environ").arg(children.back()->processId());
        (void)QTest::qWaitFor(
            [&] {
                QFile file(environ);
                // The file is opened unbuffered so each poll reads /proc afresh; one byte is
                // enough to show the environment has been laid out.
                return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) && !file.read(1).isEmpty();
            },
            kEventuallyMs);
        return *children.back();
    }

    ~StandIns()
    {
        // Each child is killed and then waited for, so no sleep copy outlives the test.
        for (auto& child : children) {
            child->kill();
            child->waitForFinished(kEventuallyMs);
        }
    }
};

// These are the fields of Workspace::Window the tests compare. The operator== and PrintTo below
// let gtest compare rows and print them in failure messages, and lookup finds both because they
// share this namespace.
struct Row {
    int layer;
    qint64 pid;
    QRect bounds;
    QString owner;
};

// Rows keep the order of the windows, so a list comparison checks the front-to-back order as well.
QList<Row> rows(const QList<Workspace::Window>& windows)
{
    QList<Row> result;
    for (const Workspace::Window& window : windows)
        result.append({ window.layer, window.pid, window.bounds, window.owner });
    return result;
}

bool operator==(const Row& a, const Row& b)
{
    return a.layer == b.layer && a.pid == b.pid && a.bounds == b.bounds && a.owner == b.owner;
}

void PrintTo(const Row& row, std::ostream* out)
{
    *out << "{layer " << row.layer << ", pid " << row.pid << ", " << row.bounds.x() << "," << row.bounds.y() << " "
         << row.bounds.width() << "x" << row.bounds.height() << ", " << row.owner.toStdString() << "}";
}

// A private Xvfb the test plays the window manager of, a client of it, and the stand-in hosts. Skipped where
// Xvfb is not installed.
class X11WorkspaceOnXvfb : public testing::Test {
protected:
    void SetUp() override
    {
        if (!XvfbServer::isInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        // The server is started before the client connects to its display name. An empty name
        // stops the test before any connection is tried.
        m_server.emplace();
        display = m_server->displayName();
        ASSERT_FALSE(display.isEmpty());
        m_client.emplace(display);
        ASSERT_TRUE(m_client->ok());
    }

    XClient& client() { return *m_client; }

    // These are optional, so a skipped test never starts a server or opens a connection. Members
    // are destroyed in reverse order, so the client disconnects before the server goes.
    std::optional<XvfbServer> m_server;
    std::optional<XClient> m_client;
    QByteArray display;
    // Declared last, so its processes end before the display goes.
    StandIns standIns;
};

} // namespace

TEST_F(X11WorkspaceOnXvfb, windowsFrontToBackWithTheirLayerPidBoundsAndOwner)
{
    const qint64 photoshopPid = standIns.start(standIns.photoshop).processId();
    const qint64 resolvePid = standIns.start(standIns.resolve).processId();
    const quint32 ownPid = static_cast<quint32>(QCoreApplication::applicationPid());

    using Spec = XClient::Spec;
    // The lowest window gets pid 1 and the desktop type, and it is missing from the expected rows.
    const xcb_window_t desktop = client().create(Spec { QRect(0, 0, 1280, 800), 1, "_NET_WM_WINDOW_TYPE_DESKTOP" });
    // With extents {2, 3, 20, 4} the expected bounds are 8,20 305x224: x is 10 - 2, y is 40 - 20,
    // the width 300 + 2 + 3 and the height 200 + 20 + 4.
    const xcb_window_t resolveWindow = client().create(Spec { QRect(10, 40, 300, 200), quint32(resolvePid),
        "_NET_WM_WINDOW_TYPE_NORMAL", {}, QByteArray("resolve\0Resolve\0", 16), true, { 2, 3, 20, 4 } });
    // One window is hidden by its state and the next is never mapped; neither appears in the
    // expected rows.
    const xcb_window_t hidden
        = client().create(Spec { QRect(5, 5, 50, 50), quint32(photoshopPid), nullptr, { "_NET_WM_STATE_HIDDEN" } });
    const xcb_window_t unmapped
        = client().create(Spec { QRect(6, 6, 50, 50), quint32(photoshopPid), nullptr, {}, {}, false });
    // This is the program's own dialog. It is expected in the normal layer under the test's pid,
    // with the class's second string as owner.
    const xcb_window_t own = client().create(Spec {
        QRect(100, 100, 400, 300), ownPid, "_NET_WM_WINDOW_TYPE_DIALOG", {}, QByteArray("glyphora\0Glyphora\0", 18) });
    const xcb_window_t dock
        = client().create(Spec { QRect(0, 760, 1280, 40), quint32(photoshopPid), "_NET_WM_WINDOW_TYPE_DOCK" });
    const xcb_window_t panel = client().create(Spec { QRect(200, 150, 120, 80), quint32(photoshopPid), nullptr,
        { "_NET_WM_STATE_ABOVE" }, QByteArray("ps\0Photoshop\0", 13) });
    client().setStacking({ desktop, resolveWindow, hidden, unmapped, own, dock, panel });

    X11Workspace workspace(display, standIns.table());
    ASSERT_TRUE(workspace.hasDisplay());
    // The rows are expected front to back, the reverse of the stacking list, with the desktop,
    // hidden and unmapped windows dropped. The owner is the second string of WM_CLASS, and it is
    // empty for the dock, which has no class.
    EXPECT_EQ(rows(workspace.windows()),
        (QList<Row> { { Workspace::kAboveLayer, photoshopPid, QRect(200, 150, 120, 80), QStringLiteral("Photoshop") },
            { Workspace::kDockLayer, photoshopPid, QRect(0, 760, 1280, 40), QString() },
            { Workspace::kNormalLayer, ownPid, QRect(100, 100, 400, 300), QStringLiteral("Glyphora") },
            { Workspace::kNormalLayer, resolvePid, QRect(8, 20, 305, 224), QStringLiteral("Resolve") } }));

    // The floating panel and the dock belong to Photoshop, the window in front to the program itself:
    // the frontmost window of the normal layer of another process is Resolve's.
    HostApps hosts(workspace);
    EXPECT_EQ(hosts.frontmostByWindow(), HostApp::davinciResolve);

    // Without a window manager's list, the root's mapped children in reverse stacking order.
    client().clearStacking();
    // The root's children in creation order, reversed and filtered, give panel, dock, own and then
    // the resolve window: the same pids as with the list.
    QList<qint64> pids;
    for (const Workspace::Window& window : workspace.windows())
        pids.append(window.pid);
    EXPECT_EQ(pids, (QList<qint64> { photoshopPid, photoshopPid, ownPid, resolvePid }));
}

// A window's own properties are read once and kept: a change made before a call shows in that call, the
// event loop having run in between or not, and so does a window destroyed and made again under its id.
TEST_F(X11WorkspaceOnXvfb, aWindowsPropertiesChangedBeforeACallShowInIt)
{
    const qint64 photoshopPid = standIns.start(standIns.photoshop).processId();
    const qint64 resolvePid = standIns.start(standIns.resolve).processId();
    // This window is created with only a pid: no type, state or class. Its row has the normal
    // layer and an empty owner.
    const xcb_window_t behind = client().create({ QRect(300, 10, 100, 80), quint32(photoshopPid) });
    const xcb_window_t window = client().create({ QRect(10, 10, 100, 80), quint32(resolvePid),
        "_NET_WM_WINDOW_TYPE_NORMAL", {}, QByteArray("resolve\0Resolve\0", 16) });
    client().setStacking({ behind, window });
    // The active window is set once, to window, so frontmostApplication follows that window's pid
    // through every case below.
    client().setActive(window);
    // The workspace is built only after the server holds every property, so its first read already
    // sees them.
    client().sync();

    X11Workspace workspace(display, standIns.table());
    const Row behindRow { Workspace::kNormalLayer, photoshopPid, QRect(300, 10, 100, 80), QString() };
    // The row is not const: each case's expected edits it, so the cases build on one another in
    // the order listed.
    Row front { Workspace::kNormalLayer, resolvePid, QRect(10, 10, 100, 80), QStringLiteral("Resolve") };
    ASSERT_EQ(rows(workspace.windows()), (QList<Row> { front, behindRow }));

    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void(Row&)> expected;
        bool shown = true;
    };
    const Case cases[] = {
        { "another process", [&] { client().setCardinals(window, "_NET_WM_PID", { quint32(photoshopPid) }); },
            [&](Row& row) { row.pid = photoshopPid; } },
        { "another class", [&] { client().setClass(window, QByteArray("ps\0Photoshop\0", 13)); },
            [](Row& row) { row.owner = QStringLiteral("Photoshop"); } },
        { "kept above", [&] { client().setAtoms(window, "_NET_WM_STATE", { "_NET_WM_STATE_ABOVE" }); },
            [](Row& row) { row.layer = Workspace::kAboveLayer; } },
        { "hidden", [&] { client().setAtoms(window, "_NET_WM_STATE", { "_NET_WM_STATE_HIDDEN" }); }, [](Row&) {},
            false },
        { "state removed", [&] { client().deleteProperty(window, "_NET_WM_STATE"); },
            [](Row& row) { row.layer = Workspace::kNormalLayer; } },
        { "a dock", [&] { client().setAtoms(window, "_NET_WM_WINDOW_TYPE", { "_NET_WM_WINDOW_TYPE_DOCK" }); },
            [](Row& row) { row.layer = Workspace::kDockLayer; } },
        { "framed",
            [&] {
                client().setCardinals(window, "_NET_FRAME_EXTENTS", { 1, 2, 3, 4 });
            },
            [](Row& row) { row.bounds = QRect(9, 7, 103, 87); } },
        { "made again under its id",
            [&] {
                client().destroy(window);
                client().create({ QRect(20, 20, 50, 50), quint32(resolvePid) }, window);
            },
            [&](Row& row) {
                // The new window has no type, class or extents, so the whole row is replaced
                // rather than edited: normal layer, empty owner and its own rect.
                row = { Workspace::kNormalLayer, resolvePid, QRect(20, 20, 50, 50), QString() };
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // The round trip puts each change on the server before windows() is called, with no event
        // loop run in between.
        client().sync();
        c.expected(front);
        const QList<Row> expected = c.shown ? QList<Row> { front, behindRow } : QList<Row> { behindRow };
        EXPECT_EQ(rows(workspace.windows()), expected);
        // The active window's id never changes here, so the frontmost pid is whatever pid that
        // window carries, even after it is made again.
        const auto frontmost = workspace.frontmostApplication();
        ASSERT_TRUE(frontmost);
        EXPECT_EQ(frontmost->pid, front.pid);
    }
}

TEST_F(X11WorkspaceOnXvfb, theActiveWindowNamesTheFrontmostApplicationAndActivationsAreReported)
{
    const qint64 photoshopPid = standIns.start(standIns.photoshop).processId();
    const qint64 resolvePid = standIns.start(standIns.resolve).processId();
    const xcb_window_t photoshop = client().create({ QRect(0, 0, 100, 100), quint32(photoshopPid) });
    const xcb_window_t resolve = client().create({ QRect(0, 0, 100, 100), quint32(resolvePid) });
    // This window has no _NET_WM_PID, so activating it must name no application.
    const xcb_window_t nobody = client().create({ QRect(0, 0, 100, 100) });

    X11Workspace workspace(display, standIns.table());
    // No active window has been set yet, so there is no frontmost application.
    EXPECT_EQ(workspace.frontmostApplication(), std::nullopt);
    HostApps hosts(workspace);
    // Tracking starts before any activation, so recentlyActive sees all of those below.
    hosts.startTrackingActivity();
    QSignalSpy activations(&workspace, &Workspace::applicationActivated);

    client().setActive(photoshop);
    ASSERT_TRUE(QTest::qWaitFor([&] { return activations.size() == 1; }, kEventuallyMs));
    const auto front = workspace.frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->pid, photoshopPid);
    EXPECT_EQ(front->executable, standIns.photoshop);
    EXPECT_EQ(front->bundleID, kPhotoshopID);
    EXPECT_EQ(hosts.bestRunning(), HostApp::photoshop);

    client().setActive(resolve);
    ASSERT_TRUE(QTest::qWaitFor([&] { return activations.size() == 2; }, kEventuallyMs));
    EXPECT_EQ(activations.last().first().value<Workspace::Application>().bundleID, kResolveID);
    // A window naming no process is no application.
    client().setActive(nobody);
    client().setActive(photoshop);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !activations.isEmpty()
                && activations.last().first().value<Workspace::Application>().bundleID == kPhotoshopID;
        },
        kEventuallyMs));
    // The count is three, not four: the wait ended on the second photoshop activation, and the
    // window without a pid added nothing.
    EXPECT_EQ(activations.size(), 3);
    // The photoshop host appears once though it was activated twice. As the expected list reads,
    // each host is listed once with the latest first.
    EXPECT_EQ(hosts.recentlyActive(), (QList<HostApp> { HostApp::photoshop, HostApp::davinciResolve }));
}

TEST(X11Workspace, withoutADisplayNoProcessIsAHost)
{
    StandIns standIns;
    // This display can't be reached, yet the workspace is still built and answers whatever the
    // bundle table alone can answer.
    X11Workspace workspace(QByteArrayLiteral(":99999"), standIns.table());
    EXPECT_FALSE(workspace.hasDisplay());
    EXPECT_TRUE(workspace.windows().isEmpty());
    EXPECT_EQ(workspace.frontmostApplication(), std::nullopt);
    // Paths come from the table, without any running process or display. An ID the table lacks
    // gives nullopt.
    EXPECT_EQ(workspace.applicationPath(kResolveID), standIns.resolve);
    EXPECT_EQ(workspace.applicationPath(QStringLiteral("com.adobe.InDesign")), std::nullopt);

    // Nowhere to show a window: a Resolve running is of some other session, and other processes are
    // still listed.
    const qint64 pid = standIns.start(standIns.resolve).processId();
    HostApps hosts(workspace);
    // The started copy sits at the path the table names but has no window on any display the
    // workspace sees. It therefore counts as neither a host nor an application.
    EXPECT_FALSE(hosts.isRunning(HostApp::davinciResolve));
    EXPECT_EQ(workspace.application(pid), std::nullopt);
    const qint64 ownPid = QCoreApplication::applicationPid();
    // The program's own process is still among the running applications, though it is no host.
    const QList<Workspace::Application> running = workspace.runningApplications();
    EXPECT_TRUE(std::any_of(running.begin(), running.end(),
        [ownPid](const Workspace::Application& application) { return application.pid == ownPid; }));
}

TEST_F(X11WorkspaceOnXvfb, launchesAndTerminationsComeFromTheProcessScan)
{
    // The fake scheduler lets the test run each launch poll by hand with advance instead of
    // waiting.
    FakeScheduler scheduler;
    X11Workspace workspace(display, standIns.table(), &scheduler);
    ASSERT_TRUE(workspace.hasDisplay());

    QSignalSpy launched(&workspace, &Workspace::applicationLaunched);
    QSignalSpy terminated(&workspace, &Workspace::applicationTerminated);
    HostApps hosts(workspace);
    EXPECT_FALSE(hosts.isRunning(HostApp::davinciResolve));

    // Launched once its first window is up.
    QProcess& child = standIns.start(standIns.resolve, display);
    const qint64 pid = child.processId();
    scheduler.advance(X11Workspace::kLaunchPollInterval);
    EXPECT_TRUE(launched.isEmpty());
    client().create({ QRect(0, 0, 100, 100), quint32(pid) });
    // The running checks see the copy as soon as its window exists, before any poll; only the
    // signal waits for the next poll.
    EXPECT_TRUE(hosts.isRunning(HostApp::davinciResolve));
    EXPECT_EQ(workspace.runningApplications(kResolveID).size(), 1);
    scheduler.advance(X11Workspace::kLaunchPollInterval);
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(launched.first().first().value<Workspace::Application>().pid, pid);
    EXPECT_TRUE(terminated.isEmpty());

    // isRunning sees the kill at once. The termination signal comes with the next poll, once, for
    // this pid, and no second launch appears.
    child.kill();
    child.waitForFinished(kEventuallyMs);
    EXPECT_FALSE(hosts.isRunning(HostApp::davinciResolve));
    scheduler.advance(X11Workspace::kLaunchPollInterval);
    ASSERT_EQ(terminated.size(), 1);
    EXPECT_EQ(terminated.first().first().value<Workspace::Application>().pid, pid);
    EXPECT_EQ(launched.size(), 1);
}

// A Resolve of another session once counted as running: the hot key and shuffle activated the family and
// then failed for want of Resolve's scripting. One started over ssh or as a service names no display and
// was taken for this one's. A host is a process of this user with a window on this display, whatever
// display its environment names.
TEST_F(X11WorkspaceOnXvfb, aHostIsAProcessOfThisUserWithAWindowOnThisDisplay)
{
    FakeScheduler scheduler;
    X11Workspace workspace(display, standIns.table(), &scheduler);
    ASSERT_TRUE(workspace.hasDisplay());
    HostApps hosts(workspace);
    // The pids are sorted, so the later comparison with a one-pid list doesn't depend on the order
    // runningApplications gives.
    const auto resolvePids = [&] {
        QList<qint64> pids;
        for (const Workspace::Application& application : workspace.runningApplications(kResolveID))
            pids.append(application.pid);
        std::sort(pids.begin(), pids.end());
        return pids;
    };

    struct Case {
        const char* what;
        QByteArray display; // the DISPLAY it starts with; empty: none
        bool windowHere;
        bool host;
    };
    // Whether a copy is a host depends only on windowHere, whatever DISPLAY it started with.
    const Case cases[] = {
        { "no display named (ssh, a service), no window", {}, false, false },
        { "this display, no window", display, false, false },
        { "another display, no window", ":4242", false, false },
        { "no display named, a window here", {}, true, true },
        { "this display, a window here", display, true, true },
        { "another display, a window here", ":4242", true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case kills its copy before the next one starts, so at most one copy started here
        // runs during each case's checks.
        const qint64 pid = standIns.start(standIns.resolve, c.display).processId();
        if (c.windowHere)
            client().create({ QRect(0, 0, 100, 100), quint32(pid) });
        EXPECT_EQ(resolvePids().contains(pid), c.host);
        EXPECT_EQ(workspace.application(pid).has_value(), c.host);
        EXPECT_EQ(hosts.isRunning(HostApp::davinciResolve), c.host);
        EXPECT_EQ(hosts.bestRunning(), c.host ? std::optional<HostApp>(HostApp::davinciResolve) : std::nullopt);
        standIns.children.back()->kill();
        standIns.children.back()->waitForFinished(kEventuallyMs);
    }

    // Another user's process is no host: seen as another user, ours are not either.
    const qint64 pid = standIns.start(standIns.resolve, display).processId();
    client().create({ QRect(0, 0, 100, 100), quint32(pid) });
    EXPECT_TRUE(hosts.isRunning(HostApp::davinciResolve));
    // Under the next user id nothing counts, not even the program's own process, so
    // runningApplications comes back empty.
    workspace.setUserId(getuid() + 1);
    EXPECT_FALSE(hosts.isRunning(HostApp::davinciResolve));
    EXPECT_EQ(workspace.application(pid), std::nullopt);
    EXPECT_TRUE(workspace.runningApplications().isEmpty());
    workspace.setUserId(getuid());
    // Back under the real user, the one copy left with a window here is the only resolve listed.
    EXPECT_EQ(resolvePids(), QList<qint64> { pid });

    // The launch scan sees the same: one without a window here is never launched.
    QSignalSpy launched(&workspace, &Workspace::applicationLaunched);
    // This poll runs with the spy in place. The final check covers it too, so it announced
    // nothing, and neither did the poll after the windowless copy started.
    scheduler.advance(X11Workspace::kLaunchPollInterval);
    const qint64 windowless = standIns.start(standIns.resolve, QByteArray()).processId();
    scheduler.advance(X11Workspace::kLaunchPollInterval);
    // The windowless copy's pid is printed if the check fails.
    EXPECT_TRUE(launched.isEmpty()) << windowless;
}
