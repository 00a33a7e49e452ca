// The five hosts: fixed values, the Apple Event command, and the live answers over a fake workspace
// (installed, running, icons, the activity list and the choice of a target).
#include "bridge/HostApps.h"

#include "FakeWorkspace.h"
#include "Sandbox.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>

namespace {

// Bundle identifiers used across these tests; both Resolve identifiers belong to the one
// davinciResolve host.
const QString kPhotoshop = QStringLiteral("com.adobe.Photoshop");
const QString kIllustrator = QStringLiteral("com.adobe.illustrator");
const QString kInDesign = QStringLiteral("com.adobe.InDesign");
const QString kResolve = QStringLiteral("com.blackmagic-design.DaVinciResolve");
const QString kResolveStudio = QStringLiteral("com.blackmagic-design.DaVinciResolveStudio");

using Window = Workspace::Window;

} // namespace

TEST(HostApp, bundleIdentifiersMapExactlyToTheirHost)
{
    // A lowercase Photoshop identifier, an empty string and a trailing space all map to no host,
    // so matching is exact and case-sensitive.
    const struct {
        QString bundleID;
        std::optional<HostApp> host;
    } cases[] = {
        { kPhotoshop, HostApp::photoshop },
        { QStringLiteral("com.adobe.photoshop"), std::nullopt },
        { kIllustrator, HostApp::illustrator },
        { kInDesign, HostApp::indesign },
        { QStringLiteral("com.adobe.AfterEffects.application"), HostApp::afterEffects },
        { kResolve, HostApp::davinciResolve },
        { kResolveStudio, HostApp::davinciResolve },
        { QString(), std::nullopt },
        { QStringLiteral("com.blackmagic-design.DaVinciResolve "), std::nullopt },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.bundleID.toStdString());
        EXPECT_EQ(HostApp::fromBundleID(row.bundleID), row.host);
    }
    EXPECT_EQ(HostApp(HostApp::afterEffects).scriptName(), QStringLiteral("aftereffects"));
    EXPECT_EQ(HostApp(HostApp::davinciResolve).scriptName(), QStringLiteral("resolve"));
    // The standard edition comes before Studio; applicationURL later relies on this order.
    EXPECT_EQ(HostApp(HostApp::davinciResolve).bundleIDs(), (QStringList { kResolve, kResolveStudio }));
    EXPECT_EQ(HostApp(HostApp::davinciResolve).selectionHint(),
        QStringLiteral("titres Text+ sélectionnés, ou celui sous la tête de lecture"));
}

TEST(HostApp, appleScriptCommandQuotesTheScriptOnOneLine)
{
    // The script mixes quotes, a backslash and all three line-break forms. In `quoted` the CRLF
    // pair becomes a single \n, as do the lone LF and the lone CR, so the command always stays on
    // one line.
    const QString script = QStringLiteral("a \"b\" \\c\r\nd\ne\rf");
    const QString quoted = QStringLiteral("\"a \\\"b\\\" \\\\c\\nd\\ne\\nf\"");
    EXPECT_EQ(HostApp(HostApp::photoshop).appleScriptCommand(script, QStringLiteral("u")),
        QStringLiteral("do javascript ") + quoted);
    EXPECT_EQ(HostApp(HostApp::illustrator).appleScriptCommand(script, QStringLiteral("u")),
        QStringLiteral("do javascript ") + quoted);
    EXPECT_EQ(HostApp(HostApp::afterEffects).appleScriptCommand(script, QStringLiteral("u")),
        QStringLiteral("DoScript ") + quoted);
    // InDesign is the only host here whose command carries the undo name, and that name is quoted
    // by the same rules, including its trailing newline.
    EXPECT_EQ(HostApp(HostApp::indesign).appleScriptCommand(script, QStringLiteral("Undo \"x\"\n")),
        QStringLiteral("do script ") + quoted
            + QStringLiteral(" language javascript undo mode entire script undo name \"Undo \\\"x\\\"\\n\""));
}

// As the cases show, bestRunning checks these in order: the frontmost host; then the most recently
// activated host that still runs; then the first host window in window-list order, skipping the
// own window and windows above the normal layer; then the first running host in host order.
TEST(HostApps, bestRunningFollowsTheFourRulesInOrder)
{
    struct Case {
        const char* name;
        std::optional<Workspace::Application> frontmost;
        QList<Workspace::Application> running;
        // Each activation is replayed through the fake workspace, with the oldest first, so the
        // last entry is the most recent.
        QList<HostApp> activations; // oldest first
        // These pids are terminated after the activations. In the third case Illustrator (11) is
        // the most recent host but has quit, so the older Photoshop is chosen.
        QList<qint64> quitAfterwards;
        QList<Window> windows;
        std::optional<HostApp> expected;
    };
    const auto ps = FakeWorkspace::app(10, kPhotoshop);
    const auto ai = FakeWorkspace::app(11, kIllustrator);
    const auto id = FakeWorkspace::app(12, kInDesign);
    const auto studio = FakeWorkspace::app(13, kResolveStudio);
    const auto editor = FakeWorkspace::app(20, std::nullopt);
    const auto own = FakeWorkspace::app(FakeWorkspace::kOwnPid, std::nullopt);
    const QRect rect(0, 0, 100, 100);
    // In "first running host in case order", InDesign is listed before Illustrator in `running`,
    // yet Illustrator wins, so the fallback follows the order of the hosts and not the running
    // list. The last case shows that a window only counts when its host still runs.
    const Case cases[] = {
        { "frontmost host beats an older active one", ps, { ps, ai }, { HostApp::illustrator }, {}, {},
            HostApp::photoshop },
        { "frontmost host needs no running test", ps, {}, {}, {}, {}, HostApp::photoshop },
        { "most recent running host when the front is not a host", editor, { ps, ai, editor },
            { HostApp::photoshop, HostApp::illustrator }, { 11 }, {}, HostApp::photoshop },
        { "window behind the own window and a floating panel", editor, { ps, id, editor, own }, {}, {},
            { Window { Workspace::kNormalLayer, FakeWorkspace::kOwnPid, rect, QStringLiteral("Glyphora") },
                Window { Workspace::kAboveLayer, 10, rect, QStringLiteral("Photoshop") },
                Window { Workspace::kNormalLayer, 20, rect, QStringLiteral("Editor") },
                Window { Workspace::kNormalLayer, 12, rect, QStringLiteral("InDesign") } },
            HostApp::indesign },
        { "first running host in case order", editor, { editor, id, ai }, {}, {}, {}, HostApp::illustrator },
        { "only Resolve Studio runs", std::nullopt, { studio }, {}, {}, {}, HostApp::davinciResolve },
        { "nothing runs", editor, { editor }, {}, {}, {}, std::nullopt },
        { "a window left by a host that quit", editor, { editor }, {}, {},
            { Window { Workspace::kNormalLayer, 12, rect, QStringLiteral("InDesign") } }, std::nullopt },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        FakeWorkspace workspace;
        HostApps hosts(workspace);
        // Tracking must start before the replay below, because activations made before tracking
        // are never recorded.
        hosts.startTrackingActivity();
        // Each HostApp is mapped back to its fake application by matching the bundle identifier
        // among the four fixtures.
        for (const HostApp host : row.activations) {
            for (const auto& application : { ps, ai, id, studio }) {
                if (HostApp::fromBundleID(*application.bundleID) == host)
                    workspace.activate(application);
            }
        }
        // The running set, quits, front application and window list are set after the replay, so
        // they vary independently of the activation history.
        workspace.running = row.running;
        for (const qint64 pid : row.quitAfterwards)
            workspace.terminate(pid);
        workspace.frontmost = row.frontmost;
        workspace.windowList = row.windows;
        EXPECT_EQ(hosts.bestRunning(), row.expected);
    }
}

TEST(HostApps, recentlyActiveKeepsEachHostOnceMostRecentFirst)
{
    FakeWorkspace workspace;
    HostApps hosts(workspace);
    const auto ps = FakeWorkspace::app(10, kPhotoshop);
    workspace.activate(ps);
    // This activation comes before tracking starts and leaves no trace.
    EXPECT_TRUE(hosts.recentlyActive().isEmpty()) << "not tracking yet";

    hosts.startTrackingActivity();
    // A second start must not add a second observer; the signal count below depends on this.
    hosts.startTrackingActivity();
    QSignalSpy changes(&hosts, &HostApps::recentlyActiveChanged);
    workspace.activate(ps);
    workspace.activate(FakeWorkspace::app(20, std::nullopt));
    workspace.activate(FakeWorkspace::app(11, kIllustrator));
    workspace.activate(ps);
    workspace.terminate(10);
    EXPECT_EQ(hosts.recentlyActive(), (QList<HostApp> { HostApp::photoshop, HostApp::illustrator }));
    // Photoshop adds a change, the editor is not a host and adds none, Illustrator adds one, and
    // Photoshop moving back to the front adds the third. Terminating Photoshop removes nothing, so
    // the list still begins with it.
    EXPECT_EQ(changes.size(), 3) << "one observer, however many starts";
}

TEST(HostApps, liveAnswersGoThroughEveryBundleIdentifier)
{
    FakeWorkspace workspace;
    HostApps hosts(workspace);
    const HostApp resolve = HostApp::davinciResolve;
    EXPECT_FALSE(hosts.isInstalled(resolve));
    EXPECT_EQ(hosts.appIcon(resolve), std::nullopt);
    // When nothing is installed, no icon is ever requested from the workspace.
    EXPECT_EQ(workspace.iconRequests, 0);

    // Only the Studio edition is installed and runs.
    const QString studioPath = QStringLiteral("/opt/resolve-studio/bin/resolve");
    workspace.installed.insert(kResolveStudio, studioPath);
    QPixmap pixels(16, 16);
    pixels.fill(Qt::red);
    workspace.icons.insert(studioPath, QIcon(pixels));
    workspace.running = { FakeWorkspace::app(13, kResolveStudio) };
    // Only the Studio identifier is installed, so the lookup falls through to the second bundle
    // identifier.
    EXPECT_EQ(hosts.applicationURL(resolve), studioPath);
    EXPECT_TRUE(hosts.isRunning(resolve));
    EXPECT_FALSE(hosts.isRunning(HostApp::photoshop));
    // The install folder is the executable's grandparent: /opt/resolve-studio/bin/resolve gives
    // /opt/resolve-studio.
    EXPECT_EQ(hosts.resolveInstallFolder(), QStringLiteral("/opt/resolve-studio"));

    // The icon is found on the first request after the install, then kept.
    ASSERT_TRUE(hosts.appIcon(resolve));
    EXPECT_FALSE(hosts.appIcon(resolve)->isNull());
    // Clearing the installs shows the icon comes from the cache: it is still returned, and the
    // request count stays at 1.
    workspace.installed.clear();
    EXPECT_TRUE(hosts.appIcon(resolve));
    EXPECT_EQ(workspace.iconRequests, 1);

    // The standard edition wins when both are installed.
    workspace.installed.insert(kResolveStudio, studioPath);
    workspace.installed.insert(kResolve, QStringLiteral("/opt/resolve/bin/resolve"));
    // With both editions installed, the standard edition is found first because it comes first in
    // bundleIDs.
    EXPECT_EQ(hosts.applicationURL(resolve), QStringLiteral("/opt/resolve/bin/resolve"));
}

TEST(HostApps, resolvesScriptsRunInItsOwnPythonWhenItShipsOneElseInPython3)
{
    Sandbox sandbox;
    FakeWorkspace workspace;
    HostApps hosts(workspace);
    const HostApp resolve = HostApp::davinciResolve;
    const QString python3 = QStandardPaths::findExecutable(QStringLiteral("python3"));
    ASSERT_FALSE(python3.isEmpty());
    // Without an install the documented place is looked at.
    EXPECT_EQ(hosts.resolveEmbeddedPython(), QStringLiteral("/opt/resolve/ResolvePython"));
    // Only Resolve gets a Python interpreter; every other host gets none.
    EXPECT_EQ(hosts.resolvePythonURL(HostApp::photoshop), std::nullopt);

    const QString install = sandbox.path(QStringLiteral("resolve"));
    ASSERT_TRUE(QDir().mkpath(install + QStringLiteral("/bin")));
    // The install is registered under the standard edition's identifier, pointing at a bin folder
    // inside the sandbox.
    workspace.installed.insert(resolve.bundleIDs().first(), install + QStringLiteral("/bin/resolve"));
    const QString embedded = install + QStringLiteral("/ResolvePython");
    // The embedded path is the install folder, the grandparent of the executable, followed by
    // /ResolvePython.
    EXPECT_EQ(hosts.resolveEmbeddedPython(), embedded);

    struct Case {
        const char* what;
        std::optional<QFile::Permissions> embeddedFile; // nothing: no file
        bool pathHasPython3;
        std::optional<QString> expected;
    };
    // Read, write and execute for the owner; the fourth case leaves out the execute bit.
    const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const Case cases[] = {
        { "before 21.1: python3", std::nullopt, true, python3 },
        { "21.1 and later: its own", executable, true, embedded },
        { "its own, even without python3", executable, false, embedded },
        { "a file that cannot run is not an interpreter", QFile::ReadOwner | QFile::WriteOwner, true, python3 },
        { "neither", std::nullopt, false, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is removed before every case, so a file written for one case cannot leak into
        // the next.
        QFile::remove(embedded);
        if (c.embeddedFile) {
            QFile file(embedded);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n");
            file.close();
            ASSERT_TRUE(file.setPermissions(*c.embeddedFile));
        }
        // PATH holds either only the folder containing python3 or a sandbox path with no
        // interpreter in it.
        const ScopedEnvironment path("PATH",
            c.pathHasPython3 ? QFileInfo(python3).absolutePath().toUtf8()
                             : sandbox.path(QStringLiteral("none")).toUtf8());
        // The executable embedded file comes first; otherwise python3 found on PATH; otherwise
        // nothing. A file without the execute bit is passed over.
        EXPECT_EQ(hosts.resolvePythonURL(resolve), c.expected);
    }
}
