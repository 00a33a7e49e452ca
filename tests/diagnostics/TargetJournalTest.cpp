/*
 * Tests the target journal, a file holding one line a second for a minute. Each line names the
 * front application, the host chosen as target, the recent hosts and the owner of the front
 * window. TargetJournal::line builds each line, and run writes them on a FakeScheduler's virtual
 * seconds while the tests drive a FakeWorkspace, which HostApps follows, through activations,
 * terminations and window lists. start does the same after reading desktop entries on a worker,
 * and DesktopEntries turns those entries into names keyed by executable path. A finished journal
 * must leave no timer pending on the scheduler.
 */
#include "diagnostics/TargetJournal.h"

#include "bridge/HostApps.h"
#include "platform/DesktopEntries.h"

#include "Eventually.h"
#include "FakeScheduler.h"
#include "FakeWorkspace.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QDir>
#include <QFile>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Bundle identifiers of two hosts that HostApps recognises; below they are the front applications
// of processes 100 and 200.
const QString kPhotoshop = QStringLiteral("com.adobe.Photoshop");
const QString kInDesign = QStringLiteral("com.adobe.InDesign");

// Returns an empty list when the file is not there. The sizes checked below equal the line counts
// only because the journal writes no trailing newline, which would add an empty last element.
QStringList journalLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

TEST(TargetJournal, lineNamesTheFrontApplicationTheTargetAndItsSignals)
{
    // The arguments are the second, the front application's name, the target, the recent hosts
    // with the most recent first, and the host owning the front window. No target or no window
    // prints aucune.
    EXPECT_EQ(TargetJournal::line(0, QString("Glyphora"), std::nullopt, {}, std::nullopt),
        "0s  premier plan=Glyphora  cible=aucune  recentes=[]  fenetre=aucune");
    EXPECT_EQ(TargetJournal::line(12, std::nullopt, HostApp::afterEffects, { HostApp::indesign, HostApp::photoshop },
                  HostApp::davinciResolve),
        "12s  premier plan=?  cible=After Effects  recentes=[\"InDesign\", \"Photoshop\"]  fenetre=DaVinci Resolve");
    // An empty front name prints "?" just like a missing one.
    EXPECT_EQ(TargetJournal::line(59, QString(), HostApp::illustrator, { HostApp::illustrator }, std::nullopt),
        "59s  premier plan=?  cible=Illustrator  recentes=[\"Illustrator\"]  fenetre=aucune");
}

TEST(TargetJournal, writesSixtyLinesOneASecondFollowingTheHosts)
{
    Sandbox sandbox;
    FakeScheduler scheduler;
    FakeWorkspace workspace;
    HostApps hosts(workspace);
    hosts.startTrackingActivity();
    const auto own = FakeWorkspace::app(FakeWorkspace::kOwnPid, std::nullopt, "/opt/glyphora/bin/glyphora");
    workspace.activate(own);
    const QString path = sandbox.path("journal.txt");

    // The naming function maps the test's own pid to one name and every other process to Autre, so
    // the front names here only tell which process is in front.
    TargetJournal::run(path, &hosts, scheduler, [](const Workspace::Application& application) {
        return application.pid == FakeWorkspace::kOwnPid ? QStringLiteral("Glyphora") : QStringLiteral("Autre");
    });
    // The first line is there at once.
    EXPECT_EQ(
        journalLines(path), QStringList { "0s  premier plan=Glyphora  cible=aucune  recentes=[]  fenetre=aucune" });

    scheduler.advance(10s);
    EXPECT_EQ(journalLines(path).size(), 11);

    // Photoshop, then InDesign, come to the front.
    workspace.activate(FakeWorkspace::app(100, kPhotoshop));
    workspace.activate(FakeWorkspace::app(200, kInDesign));
    // Both hosts come forward within one second. The next line lists the later one first and takes
    // it as target.
    scheduler.advance(1s);
    EXPECT_EQ(journalLines(path).constLast(),
        "11s  premier plan=Autre  cible=InDesign  recentes=[\"InDesign\", \"Photoshop\"]  fenetre=aucune");

    // Another application in front: the most recent host still running is the target.
    workspace.terminate(200);
    // Terminating process 200 drops it as target, but the recent list still shows it. The most
    // recent host still running, process 100, becomes the target.
    workspace.activate(FakeWorkspace::app(300, std::nullopt));
    scheduler.advance(1s);
    EXPECT_EQ(journalLines(path).constLast(),
        "12s  premier plan=Autre  cible=Photoshop  recentes=[\"InDesign\", \"Photoshop\"]  fenetre=aucune");

    // No front application; the front window belongs to Photoshop.
    workspace.frontmost.reset();
    // With no front application, the window list decides fenetre: this window belongs to pid 100,
    // so fenetre names that host.
    workspace.windowList = { Workspace::Window { 0, 100, QRect(0, 0, 800, 600), "photoshop" } };
    scheduler.advance(1s);
    EXPECT_EQ(journalLines(path).constLast(),
        "13s  premier plan=?  cible=Photoshop  recentes=[\"InDesign\", \"Photoshop\"]  fenetre=Photoshop");

    // Ten minutes is far past the minute. The journal stops at kLineCount lines, the last one
    // stamped 59s, and leaves nothing on the scheduler.
    scheduler.advance(10min);
    const QStringList lines = journalLines(path);
    ASSERT_EQ(lines.size(), TargetJournal::kLineCount);
    EXPECT_TRUE(lines.constLast().startsWith("59s  premier plan=?"));
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

// The journal of "--journal-cible" awaited its desktop entries as a temporary, which GCC 12 released twice:
// the heap was corrupted while the journal ran, and the program died painting a card soon after its
// minute ended. Under the address sanitizer this run reports the freed memory it touched.
TEST(TargetJournal, startedAsTheProgramStartsItRunsItsMinuteNamingApplicationsByTheirEntries)
{
    Sandbox sandbox;
    const QString applications = sandbox.dataHome() + QStringLiteral("/applications");
    ASSERT_TRUE(QDir().mkpath(applications));
    QFile entry(applications + QStringLiteral("/resolve.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // The entry's Name differs from the host's own name, so the first line shows that the front
    // name came from this file, matched by its Exec path.
    entry.write("[Desktop Entry]\nType=Application\nName=Studio de montage\nExec=/opt/resolve/bin/resolve %u\n");
    entry.close();
    FakeScheduler scheduler;
    FakeWorkspace workspace;
    HostApps hosts(workspace);
    // This application is in front from the start, so both the front name and the target of the 0s
    // line come from it.
    workspace.activate(FakeWorkspace::app(
        77, QStringLiteral("com.blackmagic-design.DaVinciResolve"), QStringLiteral("/opt/resolve/bin/resolve")));
    const QString path = sandbox.path("journal.txt");

    // The task is kept until waitFor below. qWaitFor processes events in real time, because the
    // entries are read off the main thread before any line is written.
    QCoro::Task<> journal = TargetJournal::start(path, &hosts, scheduler, QStringLiteral("Glyphora"));
    // The entries are read on a worker; the first line follows them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path); }, kEventuallyMs));
    // The last line is followed by one more second before the journal ends.
    for (int second = 1; second <= TargetJournal::kLineCount; ++second) {
        scheduler.advance(1s);
        // Halfway through, the own process comes forward. The last line then names it in front,
        // while the target stays the same host.
        if (second == 30)
            workspace.activate(FakeWorkspace::app(FakeWorkspace::kOwnPid, std::nullopt, "/opt/glyphora/bin/glyphora"));
    }
    QCoro::waitFor(std::move(journal));
    const QStringList lines = journalLines(path);
    ASSERT_EQ(lines.size(), TargetJournal::kLineCount);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("0s  premier plan=Studio de montage  cible=DaVinci Resolve")))
        << lines.first().toStdString();
    EXPECT_TRUE(lines.constLast().startsWith(QStringLiteral("59s  premier plan=Glyphora  cible=DaVinci Resolve")))
        << lines.constLast().toStdString();
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST(TargetJournal, unwritablePathKeepsTheJournalGoing)
{
    Sandbox sandbox;
    FakeScheduler scheduler;
    FakeWorkspace workspace;
    HostApps hosts(workspace);
    const QString path = sandbox.path("missing/journal.txt");
    TargetJournal::run(path, &hosts, scheduler, [](const Workspace::Application&) { return QString(); });
    scheduler.advance(5s);
    EXPECT_FALSE(QFile::exists(path));
    // Once the folder exists, the next second writes every line so far.
    QDir().mkpath(sandbox.path("missing"));
    scheduler.advance(1s);
    EXPECT_EQ(journalLines(path).size(), 7);
}

TEST(DesktopEntries, namesTheProgramsOfApplicationEntries)
{
    Sandbox sandbox;
    const QString first = sandbox.path("first");
    const QString second = sandbox.path("second/sub");
    QDir().mkpath(first);
    QDir().mkpath(second);
    const auto write = [](const QString& path, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(first + "/resolve.desktop",
        "[Desktop Entry]\nType=Application\nName=DaVinci Resolve\nName[fr]=DaVinci Resolve FR\n"
        "Exec=\"/opt/resolve/bin/resolve\" %u\n[Desktop Action New]\nName=Nouveau\n");
    write(first + "/editor.desktop",
        "[Desktop Entry]\nType=Application\nName=Editeur\nExec=env LANG=C GDK_BACKEND=x11 /usr/local/bin/editor "
        "--new\n");
    write(first + "/hidden.desktop",
        "[Desktop Entry]\nType=Application\nName=Cache\nHidden=true\nExec=/usr/bin/hidden\n");
    write(first + "/link.desktop", "[Desktop Entry]\nType=Link\nName=Lien\nExec=/usr/bin/link\n");
    write(second + "/resolve.desktop",
        "[Desktop Entry]\nType=Application\nName=Autre Resolve\nExec=/opt/resolve/bin/resolve\n");
    write(second + "/viewer.desktop",
        "[Desktop Entry]\nType=Application\nName=Viewer\nTryExec=/opt/viewer/viewer\nExec=viewer-launcher\n");

    // The second folder is passed by its parent, so entries kept in subfolders are found too.
    const DesktopEntries entries = DesktopEntries::read({ first, sandbox.path("second") }, "fr_FR.UTF-8");
    // The fr_FR.UTF-8 locale picks Name[fr], and the quoted Exec path is unquoted. The first
    // folder's entry wins over the one in second/sub for the same program.
    EXPECT_EQ(entries.name("/opt/resolve/bin/resolve"), "DaVinci Resolve FR");
    // Leading env and VAR=value words are passed over to reach the program's path.
    EXPECT_EQ(entries.name("/usr/local/bin/editor"), "Editeur");
    // When TryExec is present it names the program, ahead of the Exec command.
    EXPECT_EQ(entries.name("/opt/viewer/viewer"), "Viewer");
    // Hidden entries and entries of Type Link are left out, and an empty path matches no entry.
    EXPECT_EQ(entries.name("/usr/bin/hidden"), std::nullopt);
    EXPECT_EQ(entries.name("/usr/bin/link"), std::nullopt);
    EXPECT_EQ(entries.name(""), std::nullopt);
    // de_DE has no localized name in the file, so the plain Name is used.
    EXPECT_EQ(DesktopEntries::read({ first }, "de_DE").name("/opt/resolve/bin/resolve"), "DaVinci Resolve");

    // The journal's names: its own, an entry's, else the executable's file name.
    const TargetJournal::ApplicationName nameOf = TargetJournal::applicationName(
        std::make_shared<const DesktopEntries>(entries), FakeWorkspace::kOwnPid, "Glyphora");
    // The own pid gets the given name whatever its path. Others get their entry's name, or else
    // the file name of the executable.
    EXPECT_EQ(nameOf(FakeWorkspace::app(FakeWorkspace::kOwnPid, std::nullopt, "/usr/bin/glyphora")), "Glyphora");
    EXPECT_EQ(nameOf(FakeWorkspace::app(7, std::nullopt, "/usr/local/bin/editor")), "Editeur");
    EXPECT_EQ(nameOf(FakeWorkspace::app(8, std::nullopt, "/usr/bin/xterm")), "xterm");
}

} // namespace
