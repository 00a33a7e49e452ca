#include "library/FolderLibrary.h"

#include "library/ActivationManager.h"
#include "library/FolderMonitor.h"
#include "library/LibraryMover.h"
#include "library/MigrationManifest.h"
#include "platform/FontConfig.h"
#include "platform/Paths.h"
#include "platform/UserFontRegistry.h"

#include "Eventually.h"
#include "FakeFontRegistry.h"
#include "FakeScheduler.h"
#include "FontListing.h"
#include "Sandbox.h"
#include "SmallFileSystem.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("x");
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QSet<QString> pathSet(const QStringList& paths)
{
    return QSet<QString>(paths.begin(), paths.end());
}

void writeManifestWithOneEntry()
{
    MigrationManifest manifest = MigrationManifest::fresh();
    manifest.entries.append(
        { QStringLiteral("/old/A.otf"), LibraryMover::managedLibraryURL() + QStringLiteral("/A.otf"),
            QString(64, QLatin1Char('a')), 1, QDateTime::currentDateTimeUtc() });
    ASSERT_FALSE(manifest.save());
}

// The watch's events and the rescans, on virtual time, until the library is idle and the condition holds.
bool eventuallyIdle(FakeScheduler& scheduler, const FolderLibrary& library, const std::function<bool()>& condition)
{
    return QTest::qWaitFor(
        [&] {
            scheduler.advance(250ms);
            return !library.isScanning() && condition();
        },
        kEventuallyMs);
}

// A library over fake registries and virtual time, in its own sandbox.
struct World {
    Sandbox sandbox;
    FakeFontRegistry system;
    FakeFontRegistry previews;
    FakeScheduler scheduler;
    ActivationManager activation { system };
    std::unique_ptr<FolderLibrary> library;

    World() { reload(); }
    void reload() { library = std::make_unique<FolderLibrary>(activation, previews, scheduler); }

    // A folder of the sandbox holding the given (empty) files; its normalised path.
    QString folder(const QString& relative, const QStringList& files = {})
    {
        const QString path = sandbox.path(relative);
        QDir().mkpath(path);
        for (const QString& file : files)
            touch(path + QLatin1Char('/') + file);
        return FolderLibrary::normalizedPath(path);
    }
    FolderLibrary::AddResult add(const QString& path) { return QCoro::waitFor(library->add(path)); }
    bool eventually(const std::function<bool()>& condition) { return eventuallyIdle(scheduler, *library, condition); }
    QString idOf(const QString& path) const
    {
        for (const WatchedFolder& folder : library->folders()) {
            if (folder.path == path)
                return folder.id;
        }
        return {};
    }
};

} // namespace

TEST(FolderLibrary, scanListsFontFilesInPlainOrderSkippingHiddenAndLinkedFolders)
{
    Sandbox sandbox;
    const QString root = sandbox.path(QStringLiteral("Scan"));
    for (const char* name :
        { "B.otf", "a.ttf", "c.TTF", ".hidden.otf", "notes.txt", "f.woff", "Sub/d.otc", ".Hidden/e.otf" })
        touch(root + QLatin1Char('/') + QLatin1String(name));
    // Linux has no packages; a linked folder is what the walk must not enter.
    touch(sandbox.path(QStringLiteral("Elsewhere/h.ttf")));
    ASSERT_TRUE(QFile::link(sandbox.path(QStringLiteral("Elsewhere")), root + QStringLiteral("/Package")));

    const QStringList expected { root + QStringLiteral("/B.otf"), root + QStringLiteral("/Sub/d.otc"),
        root + QStringLiteral("/a.ttf"), root + QStringLiteral("/c.TTF"), root + QStringLiteral("/f.woff") };
    EXPECT_EQ(FolderLibrary::scanSync(root).files, expected);
    EXPECT_TRUE(FolderLibrary::scanSync(root).rootListed);
    EXPECT_EQ(QCoro::waitFor(FolderLibrary::scan(root)).files, expected);
    const FolderLibrary::Scan missing = FolderLibrary::scanSync(sandbox.path(QStringLiteral("Missing")));
    EXPECT_TRUE(missing.files.isEmpty());
    EXPECT_FALSE(missing.rootListed);
}

// An unreadable folder used to scan as a folder without fonts.
TEST(FolderLibrary, scanReportsTheFoldersItCannotList)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "runs as root, which lists every folder whatever its mode; run it as an unprivileged user "
                        "(runuser -u nobody -- library_tests --gtest_filter='FolderLibrary.scanReports*')";
    Sandbox sandbox;
    const QString root = sandbox.path(QStringLiteral("Locked"));
    touch(root + QStringLiteral("/a.otf"));
    touch(root + QStringLiteral("/Sub/b.otf"));
    ASSERT_TRUE(QFile::setPermissions(root + QStringLiteral("/Sub"), QFileDevice::Permissions()));
    FolderLibrary::Scan scan = FolderLibrary::scanSync(root);
    EXPECT_EQ(scan.files, QStringList { root + QStringLiteral("/a.otf") });
    EXPECT_EQ(scan.unlisted, QStringList { root + QStringLiteral("/Sub") });
    EXPECT_TRUE(scan.rootListed);

    ASSERT_TRUE(QFile::setPermissions(root, QFileDevice::Permissions()));
    scan = FolderLibrary::scanSync(root);
    EXPECT_FALSE(scan.rootListed);
    EXPECT_TRUE(scan.files.isEmpty());
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(
        root + QStringLiteral("/Sub"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// WOFF files moved into the managed library were activated but never listed under it: the scan knew
// five extensions, the mover seven. Both read one list now, and so does the duplicate scan.
TEST(FolderLibrary, everyFileTheMoverTakesIsListedByTheScan)
{
    Sandbox sandbox;
    const QString root = sandbox.path(QStringLiteral("Moved"));
    const QStringList names { QStringLiteral("a.otf"), QStringLiteral("b.ttf"), QStringLiteral("c.ttc"),
        QStringLiteral("d.otc"), QStringLiteral("e.dfont"), QStringLiteral("f.woff"), QStringLiteral("g.WOFF2") };
    QStringList expected;
    for (const QString& name : names) {
        touch(root + QLatin1Char('/') + name);
        expected.append(root + QLatin1Char('/') + name);
        EXPECT_TRUE(LibraryMover::hasFontExtension(name)) << name.toStdString();
    }
    touch(root + QStringLiteral("/h.woff3"));
    touch(root + QStringLiteral("/i.ttf.txt"));
    EXPECT_EQ(FolderLibrary::scanSync(root).files, expected);
}

TEST(FolderLibrary, folderNamedLikeAFontIsNotAFont)
{
    Sandbox sandbox;
    const QString root = sandbox.path(QStringLiteral("Odd"));
    QDir().mkpath(root + QStringLiteral("/x.otf"));
    touch(root + QStringLiteral("/x.otf/inner.ttf"));
    EXPECT_EQ(FolderLibrary::scanSync(root).files, QStringList { root + QStringLiteral("/x.otf/inner.ttf") });
}

TEST(FolderLibrary, addRefusesWithEachErrorAndChangesNothing)
{
    using Kind = FolderLibrary::AddError::Kind;
    struct Case {
        const char* label;
        std::function<QString(World&)> prepare;
        FolderLibrary::AddError error;
        QString text;
    };
    const QString system = QStringLiteral("Les dossiers de polices du système sont déjà gérés par le système.");
    const QString already = QStringLiteral("Ce dossier est déjà surveillé.");
    const std::vector<Case> cases {
        { "user font folder",
            [](World&) {
                Paths::ensureFolder(Paths::userFontsFolder());
                return Paths::userFontsFolder();
            },
            { Kind::systemFolder, {} }, system },
        { "inside the user font folder",
            [](World&) {
                touch(Paths::userFontsFolder() + QStringLiteral("/Pro/a.otf"));
                return Paths::userFontsFolder() + QStringLiteral("/Pro");
            },
            { Kind::systemFolder, {} }, system },
        { "legacy user font folder", [](World&) { return Paths::legacyUserFontsFolder(); }, { Kind::systemFolder, {} },
            system },
        { "system font folder", [](World&) { return Paths::systemFontFolders().first(); }, { Kind::systemFolder, {} },
            system },
        { "watched already",
            [](World& w) {
                const QString f = w.folder(QStringLiteral("W"), { QStringLiteral("a.otf") });
                w.add(f);
                return f + QStringLiteral("/");
            },
            { Kind::alreadyWatched, {} }, already },
        { "watched, through a link",
            [](World& w) {
                const QString f = w.folder(QStringLiteral("W"), { QStringLiteral("a.otf") });
                w.add(f);
                QFile::link(f, w.sandbox.path(QStringLiteral("Link")));
                return w.sandbox.path(QStringLiteral("Link"));
            },
            { Kind::alreadyWatched, {} }, already },
        { "inside a watched folder",
            [](World& w) {
                w.add(w.folder(QStringLiteral("Type"), { QStringLiteral("a.otf") }));
                return w.folder(QStringLiteral("Type/Sans"), { QStringLiteral("b.otf") });
            },
            { Kind::nested, QStringLiteral("Type") }, QStringLiteral("Ce dossier est déjà couvert par « Type ».") },
        { "inside the managed library",
            [](World& w) {
                writeManifestWithOneEntry();
                w.library->refreshManagedLibraryEntry();
                touch(LibraryMover::managedLibraryURL() + QStringLiteral("/Sub/a.otf"));
                return LibraryMover::managedLibraryURL() + QStringLiteral("/Sub");
            },
            { Kind::nested, QStringLiteral("Bibliothèque Glyphora") },
            QStringLiteral("Ce dossier est déjà couvert par « Bibliothèque Glyphora ».") },
        // Web fonts count as fonts, as they do when the mover takes them.
        { "no font file",
            [](World& w) {
                return w.folder(QStringLiteral("Web"), { QStringLiteral("a.woff3"), QStringLiteral("b.svg") });
            },
            { Kind::empty, {} }, QStringLiteral("Aucune police (OTF, TTF, TTC, DFONT) dans ce dossier.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        World w;
        const QString path = c.prepare(w);
        const QList<WatchedFolder> before = w.library->folders();
        const QByteArray savedBefore = contentOf(FolderLibrary::stateFilePath());
        const int registrations = w.previews.registerCalls.size();

        const FolderLibrary::AddResult result = w.add(path);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(*result.error, c.error);
        EXPECT_EQ(result.error->description(), c.text);
        EXPECT_EQ(w.library->folders(), before);
        EXPECT_EQ(contentOf(FolderLibrary::stateFilePath()), savedBefore);
        EXPECT_EQ(w.previews.registerCalls.size(), registrations);
    }
}

TEST(FolderLibrary, addAcceptsNeighboursOfWatchedAndSystemFolders)
{
    World w;
    const QString type = w.folder(QStringLiteral("Type"), { QStringLiteral("a.otf") });
    ASSERT_TRUE(w.add(type).ok());
    const QString typeB = w.folder(QStringLiteral("TypeB"), { QStringLiteral("b.otf"), QStringLiteral("c.ttc") });
    const FolderLibrary::AddResult result = w.add(typeB);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.fileCount, 2);
    const QString archive = FolderLibrary::normalizedPath(Paths::userFontsFolder() + QStringLiteral("Archive"));
    touch(archive + QStringLiteral("/d.dfont"));
    EXPECT_TRUE(w.add(archive).ok());

    const QList<WatchedFolder> folders = w.library->folders();
    ASSERT_EQ(folders.size(), 3);
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    for (const WatchedFolder& folder : folders) {
        EXPECT_TRUE(uuid.match(folder.id).hasMatch()) << folder.id.toStdString();
        EXPECT_FALSE(folder.autoActivate);
        EXPECT_FALSE(folder.isManagedLibrary);
    }
    EXPECT_EQ(folders.at(1).path, typeB);
    EXPECT_EQ(w.library->files().value(folders.at(1).id),
        (QStringList { typeB + QStringLiteral("/b.otf"), typeB + QStringLiteral("/c.ttc") }));
    EXPECT_EQ(w.previews.registered,
        pathSet({ type + QStringLiteral("/a.otf"), typeB + QStringLiteral("/b.otf"), typeB + QStringLiteral("/c.ttc"),
            archive + QStringLiteral("/d.dfont") }));
    EXPECT_TRUE(w.activation.activePaths().isEmpty());
    EXPECT_TRUE(w.library->isMonitoring());
    EXPECT_EQ(w.library->monitoredFolders(), (QStringList { type, typeB, archive }));
}

TEST(FolderLibrary, addingAParentAbsorbsWatchedChildrenWithTheirAutoActivation)
{
    World w;
    const QString a = w.folder(QStringLiteral("F/A"), { QStringLiteral("a.otf") });
    const QString b = w.folder(QStringLiteral("F/B"), { QStringLiteral("b.otf") });
    ASSERT_TRUE(w.add(a).ok());
    ASSERT_TRUE(w.add(b).ok());
    QCoro::waitFor(w.library->setAutoActivate(w.idOf(a), true));
    const QString f = w.folder(QStringLiteral("F"), { QStringLiteral("f.ttf") });

    const FolderLibrary::AddResult result = w.add(f);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.fileCount, 3);
    // Named for the notice, which once left the user to find out where they went.
    EXPECT_EQ(result.absorbed, (QStringList { QStringLiteral("A"), QStringLiteral("B") }));
    ASSERT_EQ(w.library->folders().size(), 1);
    const WatchedFolder parent = w.library->folders().first();
    EXPECT_EQ(parent.path, f);
    EXPECT_TRUE(parent.autoActivate);
    EXPECT_EQ(w.library->files().keys(), QStringList { parent.id });
    // Files of the absorbed folders keep their registrations; only the new one is registered and activated.
    EXPECT_EQ(w.previews.registerCalls.last(), QStringList { f + QStringLiteral("/f.ttf") });
    EXPECT_EQ(w.system.registerCalls,
        (QList<QStringList> { { a + QStringLiteral("/a.otf") }, { f + QStringLiteral("/f.ttf") } }));
}

TEST(FolderLibrary, savedListLeavesOutTheManagedLibraryAndNeedsEveryKey)
{
    World w;
    const QString a = w.folder(QStringLiteral("Fonts A"), { QStringLiteral("a.otf") });
    ASSERT_TRUE(w.add(a).ok());
    writeManifestWithOneEntry();
    w.library->refreshManagedLibraryEntry();
    QCoro::waitFor(w.library->setAutoActivate(w.idOf(a), true));

    QString escaped = a;
    escaped.replace(QLatin1Char('/'), QStringLiteral("\\/"));
    // Beside the four keys every build reads, which directory the folder was when listed.
    const FolderLibrary::Scan root = FolderLibrary::rootOf(a);
    const QByteArray expected = "[\n  {\n    \"autoActivate\" : true,\n    \"id\" : \"" + w.idOf(a).toUtf8()
        + "\",\n    \"isManagedLibrary\" : false,\n    \"path\" : \"" + escaped.toUtf8()
        + "\",\n    \"root\" : {\n      \"device\" : \"" + QByteArray::number(root.rootIdentity[0])
        + "\",\n      \"generation\" : \"" + QByteArray::number(root.rootIdentity[2]) + "\",\n      \"inode\" : \""
        + QByteArray::number(root.rootIdentity[1]) + "\",\n      \"mountPoint\" : false\n    }\n  }\n]";
    EXPECT_EQ(contentOf(FolderLibrary::stateFilePath()), expected);

    w.reload();
    EXPECT_EQ(w.library->folders(), (QList<WatchedFolder> { { w.idOf(a), a, true, false } }));
    EXPECT_TRUE(w.library->files().isEmpty());

    QFile file(FolderLibrary::stateFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(
        R"([{"autoActivate":false,"id":"A","isManagedLibrary":false,"path":"/a"},{"autoActivate":false,"id":"B","path":"/b"}])");
    file.close();
    w.reload();
    EXPECT_TRUE(w.library->folders().isEmpty());
}

TEST(FolderLibrary, folderContainingMatchesPathsStrictlyInsideComparedCanonically)
{
    World w;
    const QString a = w.folder(QStringLiteral("F/Caf\u00e9"), { QStringLiteral("x.otf") });
    ASSERT_TRUE(w.add(a).ok());
    const QString decomposed = a.normalized(QString::NormalizationForm_D);
    ASSERT_NE(decomposed, a);
    EXPECT_EQ(w.library->folderContaining(a + QStringLiteral("/x.otf"))->path, a);
    EXPECT_EQ(w.library->folderContaining(decomposed + QStringLiteral("/x.otf"))->path, a);
    EXPECT_FALSE(w.library->folderContaining(a));
    EXPECT_FALSE(w.library->folderContaining(a + QStringLiteral("x/y.otf")));
    EXPECT_EQ(w.library->folder(w.idOf(a))->path, a);
    EXPECT_FALSE(w.library->folder(QStringLiteral("NOPE")));
}

TEST(FolderLibrary, managedLibraryEntryFollowsTheManifest)
{
    World w;
    const QString user = w.folder(QStringLiteral("User"), { QStringLiteral("u.otf") });
    ASSERT_TRUE(w.add(user).ok());
    writeManifestWithOneEntry();
    touch(LibraryMover::managedLibraryURL() + QStringLiteral("/A.otf"));
    QSignalSpy changed(w.library.get(), &FolderLibrary::foldersChanged);

    w.library->refreshManagedLibraryEntry();
    const WatchedFolder managed { QStringLiteral("managed-library"), LibraryMover::managedLibraryURL(), false, true };
    ASSERT_EQ(w.library->folders().size(), 2);
    EXPECT_EQ(w.library->folders().first(), managed);
    w.library->refreshManagedLibraryEntry();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(w.library->revision(), 1);

    QCoro::waitFor(w.library->rescanAll());
    ASSERT_TRUE(w.library->files().contains(managed.id));
    QCoro::waitFor(w.library->remove(managed.id));
    EXPECT_EQ(w.library->folders().first(), managed);

    QFile::remove(MigrationManifest::defaultPath());
    w.library->refreshManagedLibraryEntry();
    EXPECT_EQ(w.library->folders().size(), 1);
    EXPECT_TRUE(w.library->files().contains(managed.id));
    EXPECT_TRUE(w.library->previewRegistered().contains(LibraryMover::managedLibraryURL() + QStringLiteral("/A.otf")));
}

TEST(FolderLibrary, rescanFollowsAddedAndDeletedFiles)
{
    World w;
    const QString empty = w.folder(QStringLiteral("Empty"));
    const QString on = w.folder(QStringLiteral("On"), { QStringLiteral("a.otf"), QStringLiteral("b.otf") });
    const QString off = w.folder(QStringLiteral("Off"), { QStringLiteral("c.otf") });
    ASSERT_TRUE(w.add(on).ok());
    ASSERT_TRUE(w.add(off).ok());
    QCoro::waitFor(w.library->setAutoActivate(w.idOf(on), true));
    // A folder without fonts can only come from the saved list.
    QList<WatchedFolder> saved = w.library->folders();
    saved.append({ QStringLiteral("11111111-1111-1111-1111-111111111111"), empty, false, false });
    QJsonArray array;
    for (const WatchedFolder& folder : saved)
        array.append(folder.toJson());
    QFile file(FolderLibrary::stateFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(array).toJson());
    file.close();
    w.reload();

    QCoro::waitFor(w.library->rescanAll());
    EXPECT_EQ(w.library->revision(), 3);
    QCoro::waitFor(w.library->rescanAll());
    EXPECT_EQ(w.library->revision(), 3);
    EXPECT_EQ(w.activation.activePaths(), pathSet({ on + QStringLiteral("/a.otf"), on + QStringLiteral("/b.otf") }));

    QFile::remove(on + QStringLiteral("/b.otf"));
    touch(on + QStringLiteral("/d.otf"));
    touch(off + QStringLiteral("/e.otf"));
    w.system.registerCalls.clear();
    w.previews.registerCalls.clear();
    QCoro::waitFor(w.library->rescanAll());
    // The activation of a file gone waits a minute for it to come back.
    w.scheduler.advance(60s);

    EXPECT_EQ(w.library->revision(), 5);
    EXPECT_EQ(w.system.unregisterCalls.last(), QStringList { on + QStringLiteral("/b.otf") });
    EXPECT_EQ(w.previews.unregisterCalls.last(), QStringList { on + QStringLiteral("/b.otf") });
    EXPECT_EQ(w.previews.registerCalls,
        (QList<QStringList> { { on + QStringLiteral("/d.otf") }, { off + QStringLiteral("/e.otf") } }));
    EXPECT_EQ(w.system.registerCalls, QList<QStringList> { { on + QStringLiteral("/d.otf") } });
    EXPECT_EQ(w.activation.activePaths(), pathSet({ on + QStringLiteral("/a.otf"), on + QStringLiteral("/d.otf") }));
    EXPECT_EQ(w.library->files().value(w.idOf(on)),
        (QStringList { on + QStringLiteral("/a.otf"), on + QStringLiteral("/d.otf") }));
    EXPECT_FALSE(w.library->previewRegistered().contains(on + QStringLiteral("/b.otf")));

    // A folder that is gone keeps its list until it comes back.
    QDir(off).removeRecursively();
    QCoro::waitFor(w.library->rescanAll());
    EXPECT_EQ(w.library->files().value(w.idOf(off)).size(), 2);
    EXPECT_EQ(w.library->revision(), 5);
}

// Files that cannot be read were counted only when their folder was added: those that arrived later, in
// a subfolder made since or dropped in, were never told of. A rescan now tells them the same way; a
// folder's first list (at start-up) tells nothing the user was not told of already.
TEST(FolderLibrary, unreadableFilesArrivingLaterAreTold_mendedNeverReported)
{
    World w;
    const QString f = w.folder(QStringLiteral("F"), { QStringLiteral("a.otf") }); // not a font
    ASSERT_EQ(w.add(f).unreadableCount, 1);
    QSignalSpy told(w.library.get(), &FolderLibrary::unreadableFilesFound);
    QCoro::waitFor(w.library->rescanAll());
    EXPECT_EQ(told.count(), 0);

    touch(f + QStringLiteral("/Nouveau/Plus bas/b.otf"));
    touch(f + QStringLiteral("/Nouveau/c.ttf"));
    ASSERT_TRUE(
        QFile::copy(Sandbox::fixture(QStringLiteral("plain-regular.ttf")), f + QStringLiteral("/Nouveau/d.ttf")));
    QCoro::waitFor(w.library->rescanAll());
    ASSERT_EQ(told.count(), 1);
    EXPECT_EQ(told.at(0), (QVariantList { QStringLiteral("F"), 2 }));
    EXPECT_EQ(w.library->files().value(w.idOf(f)).size(), 4);

    // Readable newcomers tell nothing.
    ASSERT_TRUE(QFile::copy(Sandbox::fixture(QStringLiteral("plain-bold.ttf")), f + QStringLiteral("/Nouveau/e.ttf")));
    QCoro::waitFor(w.library->rescanAll());
    EXPECT_EQ(told.count(), 1);

    w.reload();
    QSignalSpy atStart(w.library.get(), &FolderLibrary::unreadableFilesFound);
    QCoro::waitFor(w.library->rescanAll());
    EXPECT_EQ(w.library->files().value(w.idOf(f)).size(), 5);
    EXPECT_EQ(atStart.count(), 0);
}

// A watched folder that listed nothing (unreadable, or an empty mount point) used to lose its list and its
// activations for good: every link removed, nothing back with the folder. It now counts as unavailable,
// like a missing folder. The tests run as root, which lists every folder: the walk is replaced to stand
// for the folders the file system refuses to list.
TEST(FolderLibrary, aFolderThatListsNothingKeepsItsListAndActivations)
{
    World w;
    const QString f = w.folder(QStringLiteral("Disque"), { QStringLiteral("a.otf"), QStringLiteral("Sub/b.otf") });
    const QString a = f + QStringLiteral("/a.otf");
    const QString b = f + QStringLiteral("/Sub/b.otf");
    ASSERT_TRUE(w.add(f).ok());
    QCoro::waitFor(w.library->setAutoActivate(w.idOf(f), true));
    ASSERT_EQ(w.activation.activePaths(), pathSet({ a, b }));
    const qint64 revision = w.library->revision();

    struct Case {
        const char* what;
        FolderLibrary::Scan scan;
    };
    const Case cases[] = {
        { "the folder cannot be listed", FolderLibrary::Scan { {}, {}, false, true } },
        { "a subfolder cannot be listed", FolderLibrary::Scan { { a }, { f + QStringLiteral("/Sub") }, true, false } },
        { "an empty mount point", FolderLibrary::Scan { {}, {}, true, true } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.library->setScanner([&c](const QString&) { return c.scan; });
        QCoro::waitFor(w.library->rescanAll());
        EXPECT_EQ(pathSet(w.library->files().value(w.idOf(f))), pathSet({ a, b }));
        EXPECT_EQ(w.activation.activePaths(), pathSet({ a, b }));
        EXPECT_TRUE(w.system.unregisterCalls.isEmpty());
        EXPECT_EQ(w.library->revision(), revision);
    }

    // What can be listed still follows the disk: a file added beside the unreadable subfolder comes in,
    // and one deleted goes.
    const QString c = f + QStringLiteral("/c.otf");
    w.library->setScanner([&](const QString&) {
        return FolderLibrary::Scan { { c }, { f + QStringLiteral("/Sub") }, true, false };
    });
    QCoro::waitFor(w.library->rescanAll());
    EXPECT_EQ(pathSet(w.library->files().value(w.idOf(f))), pathSet({ b, c }));
    // The activation of a file gone waits a minute for it to come back.
    w.scheduler.advance(60s);
    EXPECT_EQ(w.activation.activePaths(), pathSet({ b, c }));
}

TEST(FolderLibrary, fileRegisteredThroughAnotherFolderIsNeitherRegisteredAgainNorActivated)
{
    World w;
    writeManifestWithOneEntry();
    const QString managed = LibraryMover::managedLibraryURL();
    touch(managed + QStringLiteral("/m.otf"));
    const QString outer = FolderLibrary::normalizedPath(QFileInfo(managed).path());
    w.library->refreshManagedLibraryEntry();
    QCoro::waitFor(w.library->rescanAll());
    ASSERT_TRUE(w.add(outer).ok());
    QCoro::waitFor(w.library->setAutoActivate(w.idOf(outer), true));
    w.system.registerCalls.clear();
    touch(outer + QStringLiteral("/o.otf"));

    QCoro::waitFor(w.library->rescanAll());
    EXPECT_EQ(w.previews.registerCalls,
        (QList<QStringList> { { managed + QStringLiteral("/m.otf") }, { outer + QStringLiteral("/o.otf") } }));
    EXPECT_EQ(w.system.registerCalls, QList<QStringList> { { outer + QStringLiteral("/o.otf") } });
}

TEST(FolderLibrary, autoActivationOnActivatesEverythingOffWithdrawsNothing)
{
    World w;
    const QString f = w.folder(QStringLiteral("F"), { QStringLiteral("a.otf"), QStringLiteral("b.otf") });
    ASSERT_TRUE(w.add(f).ok());
    QCoro::waitFor(w.library->setAutoActivate(w.idOf(f), true));
    EXPECT_EQ(w.activation.activePaths(), pathSet({ f + QStringLiteral("/a.otf"), f + QStringLiteral("/b.otf") }));
    QCoro::waitFor(w.library->setAutoActivate(w.idOf(f), false));
    EXPECT_FALSE(w.library->folders().first().autoActivate);
    EXPECT_EQ(w.activation.activePaths().size(), 2);
    EXPECT_TRUE(w.system.unregisterCalls.isEmpty());
    QCoro::waitFor(w.library->setAutoActivate(QStringLiteral("NOPE"), true));
}

TEST(FolderLibrary, removeWithdrawsTheFolderFilesAndForgetsIt)
{
    World w;
    const QString f = w.folder(QStringLiteral("F"), { QStringLiteral("a.otf") });
    const QString g = w.folder(QStringLiteral("G"), { QStringLiteral("g.otf") });
    ASSERT_TRUE(w.add(f).ok());
    ASSERT_TRUE(w.add(g).ok());
    QCoro::waitFor(w.library->setAutoActivate(w.idOf(f), true));
    const QString id = w.idOf(f);
    const qint64 revision = w.library->revision();

    QCoro::waitFor(w.library->remove(id));
    EXPECT_FALSE(w.library->folder(id));
    EXPECT_FALSE(w.library->files().contains(id));
    EXPECT_EQ(w.library->revision(), revision + 1);
    EXPECT_TRUE(w.activation.activePaths().isEmpty());
    EXPECT_EQ(w.previews.registered, pathSet({ g + QStringLiteral("/g.otf") }));
    EXPECT_EQ(w.library->previewRegistered(), pathSet({ g + QStringLiteral("/g.otf") }));
    EXPECT_EQ(w.library->monitoredFolders(), QStringList { g });
    w.reload();
    EXPECT_EQ(w.library->folders().size(), 1);
}

TEST(FolderLibrary, threeEventsHalfASecondApartGiveOneRescanAfterTheLast)
{
    World w;
    ASSERT_TRUE(w.add(w.folder(QStringLiteral("F"), { QStringLiteral("a.otf") })).ok());
    QList<qint64> starts;
    QObject::connect(w.library.get(), &FolderLibrary::isScanningChanged, [&] {
        if (w.library->isScanning())
            starts.append(w.scheduler.nowMs());
    });
    for (int i = 0; i < 3; ++i) {
        w.library->scheduleRescan();
        w.scheduler.advance(500ms);
    }
    w.scheduler.advance(999ms);
    EXPECT_TRUE(starts.isEmpty());
    w.scheduler.advance(1ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.library->isScanning(); }, kEventuallyMs));
    w.scheduler.runAll();
    EXPECT_EQ(starts, QList<qint64> { 2500 });
}

TEST(FolderLibrary, rescanRequestedDuringARescanRunsOnceAfterIt)
{
    World w;
    const QString f = w.folder(QStringLiteral("F"), { QStringLiteral("a.otf") });
    ASSERT_TRUE(w.add(f).ok());
    QFile::remove(f + QStringLiteral("/a.otf"));
    touch(f + QStringLiteral("/b.otf"));
    QSignalSpy scanning(w.library.get(), &FolderLibrary::isScanningChanged);
    w.previews.hold();

    bool firstDone = false;
    bool secondDone = false;
    QCoro::connect(w.library->rescanAll(), w.library.get(), [&] { firstDone = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.previews.inFlight == 1; }, kEventuallyMs));
    touch(f + QStringLiteral("/c.otf"));
    QCoro::connect(w.library->rescanAll(), w.library.get(), [&] { secondDone = true; });
    // Interleaved, the second request would already be registering its own findings.
    EXPECT_FALSE(QTest::qWaitFor([&] { return w.previews.inFlight > 1; }, 200));
    w.previews.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstDone && secondDone; }, kEventuallyMs));

    EXPECT_EQ(w.previews.maxInFlight, 1);
    EXPECT_EQ(w.previews.registerCalls.mid(1),
        (QList<QStringList> { { f + QStringLiteral("/b.otf") }, { f + QStringLiteral("/c.otf") } }));
    EXPECT_EQ(scanning.count(), 2);
    EXPECT_FALSE(w.library->isScanning());
    EXPECT_EQ(w.library->files().value(w.idOf(f)),
        (QStringList { f + QStringLiteral("/b.otf"), f + QStringLiteral("/c.otf") }));
}

// Files rewritten in place in a watched folder (a sync tool, `cp new.ttf old.ttf`) left the folder's
// listing as it was, and the watch followed listings alone: nothing rescanned them. Now they are
// noticed, and however many a sync rewrites at once, they cost one rescan.
TEST(FolderLibrary, mendedFilesRewrittenInPlaceGiveOneRescan)
{
    World w;
    QStringList names;
    for (int i = 0; i < 200; ++i)
        names.append(QStringLiteral("font-%1.otf").arg(i));
    const QString f = w.folder(QStringLiteral("F"), names);
    ASSERT_TRUE(w.add(f).ok());
    ASSERT_TRUE(w.library->isMonitoring());
    w.scheduler.runAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.library->isScanning(); }, kEventuallyMs));
    int rescans = 0;
    QObject::connect(w.library.get(), &FolderLibrary::isScanningChanged, [&] { rescans += w.library->isScanning(); });

    for (const QString& name : std::as_const(names)) {
        QFile file(f + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write("y");
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.scheduler.pendingCount() > 0; }, kEventuallyMs));
    QCoreApplication::processEvents();
    w.scheduler.advance(1500ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rescans == 1 && !w.library->isScanning(); }, kEventuallyMs));
    QCoreApplication::processEvents();
    w.scheduler.runAll();
    EXPECT_EQ(rescans, 1);
}

TEST(FolderLibrary, monitoringSkipsMissingFoldersAndStopsWithTheLibrary)
{
    World w;
    w.library->startMonitoring();
    EXPECT_FALSE(w.library->isMonitoring());

    const QString f = w.folder(QStringLiteral("F"), { QStringLiteral("a.otf") });
    ASSERT_TRUE(w.add(f).ok());
    EXPECT_TRUE(w.library->isMonitoring());
    QPointer<FolderMonitor> monitor = w.library->findChild<FolderMonitor*>();
    ASSERT_TRUE(monitor);
    w.library->scheduleRescan();
    EXPECT_EQ(w.scheduler.pendingCount(), 1);

    w.library.reset();
    EXPECT_TRUE(monitor.isNull());
    EXPECT_EQ(w.scheduler.pendingCount(), 0);
}

// A font of an automatically activated folder replaced in place (another family, or an update) kept its
// link and the link's folder as they were: fontconfig's cache of that folder stayed valid, and every other
// program went on listing the old family while loading the new file's glyphs under it. Its link is made
// again at the rescan that follows, and only when the file changed after the link was made.
TEST(FolderLibrary, anActiveFontReplacedInPlaceIsLinkedAnewForOtherPrograms_mendedStaleFontconfigCache)
{
    struct Case {
        const char* name;
        bool renamedOver; // a new file renamed over the old one, or the old one rewritten
    };
    for (const Case& c : { Case { "rewritten", false }, Case { "renamed over", true } }) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox;
        UserFontRegistry system;
        FakeFontRegistry previews;
        FakeScheduler scheduler;
        ActivationManager activation(system);
        FolderLibrary library(activation, previews, scheduler);
        const QString folder = FolderLibrary::normalizedPath(
            sandbox.copyFixtures(QStringLiteral("Studio"), { QStringLiteral("mono.ttf") }));
        const QString file = folder + QStringLiteral("/mono.ttf");
        ASSERT_TRUE(QCoro::waitFor(library.add(folder)).ok());
        QCoro::waitFor(library.setAutoActivate(library.folders().first().id, true));
        ASSERT_EQ(activation.activePaths(), pathSet({ file }));
        ASSERT_TRUE(FontListing::fcListFamilies().contains(QStringLiteral("Glyphora Fixed")));
        const QString link = UserFontRegistry::linkPath(file);
        const auto inodeOf = [](const QString& path) {
            struct stat info { };
            return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : ino_t(0);
        };
        const ino_t first = inodeOf(link);
        ASSERT_NE(first, ino_t(0));

        // Nothing changed: the link stays as it is.
        QCoro::waitFor(library.rescanAll());
        EXPECT_EQ(inodeOf(link), first);

        // Dated a second back, as if made a second before the change: file times tick coarsely.
        struct stat linkInfo { };
        ASSERT_EQ(::lstat(QFile::encodeName(link).constData(), &linkInfo), 0);
        const timespec back[2] = { { linkInfo.st_mtim.tv_sec - 1, 0 }, { linkInfo.st_mtim.tv_sec - 1, 0 } };
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(link).constData(), back, AT_SYMLINK_NOFOLLOW), 0);
        const QByteArray other = contentOf(Sandbox::fixture(QStringLiteral("plain-bold.ttf")));
        if (c.renamedOver) {
            const QString fresh = folder + QStringLiteral("/.mono.new");
            QFile out(fresh);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(other);
            out.close();
            ASSERT_EQ(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(file).constData()), 0);
        } else {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(other);
        }
        QCoro::waitFor(library.rescanAll());

        EXPECT_NE(inodeOf(link), first);
        EXPECT_EQ(UserFontRegistry::targetOf(link), std::optional<QString>(file));
        EXPECT_EQ(activation.activePaths(), pathSet({ file }));
        const QStringList families = FontListing::fcListFamilies();
        EXPECT_TRUE(families.contains(QStringLiteral("Glyphora Fixture")));
        EXPECT_FALSE(families.contains(QStringLiteral("Glyphora Fixed")));
        EXPECT_TRUE(QCoro::waitFor(activation.deactivate({ file })));
    }
}

// A symbolic link of an automatically activated folder swapped for one to another font (a new link renamed
// over it) changed the program's record at once, while fontconfig's cache of our link's folder stayed
// valid: every other program kept the old face, also after restarts. The rescan that sees the swap, or the
// first one of the next start, makes our link anew.
TEST(FolderLibrary, aSwappedSymbolicLinkIsLinkedAnewForOtherPrograms_mendedOtherProgramsKeptTheOldFace)
{
    for (const bool restarted : { false, true }) {
        SCOPED_TRACE(restarted ? "swapped while closed" : "swapped while running");
        Sandbox sandbox;
        UserFontRegistry system;
        FakeFontRegistry previews;
        FakeScheduler scheduler;
        auto activation = std::make_unique<ActivationManager>(system);
        auto library = std::make_unique<FolderLibrary>(*activation, previews, scheduler);
        const QString folder = FolderLibrary::normalizedPath(sandbox.path(QStringLiteral("Studio")));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/f.ttf");
        // Fonts that have not changed for long, as a swap usually finds them: the committed fixtures.
        ASSERT_TRUE(QFile::link(Sandbox::fixture(QStringLiteral("mono.ttf")), file));
        ASSERT_TRUE(QCoro::waitFor(library->add(folder)).ok());
        QCoro::waitFor(library->setAutoActivate(library->folders().first().id, true));
        ASSERT_EQ(activation->activePaths(), pathSet({ file }));
        ASSERT_TRUE(FontListing::fcListFamilies().contains(QStringLiteral("Glyphora Fixed")));

        // Dated a second back, as if made a second before the swap: file times tick coarsely.
        const QString link = UserFontRegistry::linkPath(file);
        struct stat linkInfo { };
        ASSERT_EQ(::lstat(QFile::encodeName(link).constData(), &linkInfo), 0);
        const timespec back[2] = { { linkInfo.st_mtim.tv_sec - 1, 0 }, { linkInfo.st_mtim.tv_sec - 1, 0 } };
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(link).constData(), back, AT_SYMLINK_NOFOLLOW), 0);
        if (restarted) {
            library.reset();
            activation.reset();
        }
        const QString fresh = folder + QStringLiteral("/.t");
        ASSERT_TRUE(QFile::link(Sandbox::fixture(QStringLiteral("plain-bold.ttf")), fresh));
        ASSERT_EQ(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(file).constData()), 0);
        if (restarted) {
            activation = std::make_unique<ActivationManager>(system);
            activation->setActivePaths(ActivationManager::loadSavedPaths());
            QCoro::waitFor(activation->reapplyOnLaunch());
            library = std::make_unique<FolderLibrary>(*activation, previews, scheduler);
        }
        QCoro::waitFor(library->rescanAll());

        EXPECT_EQ(UserFontRegistry::targetOf(link), std::optional<QString>(file));
        EXPECT_EQ(activation->activePaths(), pathSet({ file }));
        const QStringList families = FontListing::fcListFamilies();
        EXPECT_TRUE(families.contains(QStringLiteral("Glyphora Fixture")));
        EXPECT_FALSE(families.contains(QStringLiteral("Glyphora Fixed")));
        EXPECT_TRUE(QCoro::waitFor(activation->deactivate({ file })));
    }
}

// Files deleted from an automatically activated folder kept their entries in the active set and their
// links for good once the folder was empty (taken for a disk unplugged) or its list was lost at a restart.
// A file gone from a folder that is still there now loses both once it is not back a minute after the rescan
// that found it gone (at the first rescan when it went while the program was closed), and so does every file
// of a folder deleted and made again empty in its place; a folder that is gone keeps them until it is back,
// also when the program starts while it is so. (The empty directory an unmounted disk leaves keeps them
// too: aWatchedFolderRemadeEmptyLosesItsFontsWithinSeconds_mendedKeptAsAway.)
TEST(FolderLibrary, aFileGoneFromAFolderStillThereLosesItsActivationWhenNotBackInAMinute_mendedLinksKeptForGood)
{
    struct Case {
        const char* what;
        std::function<void(World& w, const QString& folder)> change;
        QStringList activeAfter; // file names
    };
    const auto removeFiles = [](const QString& folder, const QStringList& names) {
        for (const QString& name : names)
            ASSERT_TRUE(QFile::remove(folder + QLatin1Char('/') + name));
    };
    const QString a = QStringLiteral("a.otf");
    const QString b = QStringLiteral("b.otf");
    const Case cases[] = {
        { "emptied while running",
            [&](World&, const QString& f) {
                removeFiles(f, { a, b });
            },
            {} },
        { "emptied while closed",
            [&](World& w, const QString& f) {
                removeFiles(f, { a, b });
                w.reload();
            },
            {} },
        { "one deleted while closed",
            [&](World& w, const QString& f) {
                removeFiles(f, { a });
                w.reload();
            },
            { b } },
        { "the folder is gone", [](World&, const QString& f) { QDir(f).removeRecursively(); }, { a, b } },
        { "the folder is gone at start-up",
            [](World& w, const QString& f) {
                QDir(f).removeRecursively();
                w.reload();
            },
            { a, b } },
        { "remade empty in its place",
            [](World&, const QString& f) {
                QDir(f).removeRecursively();
                QDir().mkpath(f);
            },
            {} },
        { "remade empty in its place at start-up",
            [](World& w, const QString& f) {
                QDir(f).removeRecursively();
                QDir().mkpath(f);
                w.reload();
            },
            {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        const QString f = w.folder(QStringLiteral("Disque"), { a, b });
        ASSERT_TRUE(w.add(f).ok());
        QCoro::waitFor(w.library->setAutoActivate(w.idOf(f), true));
        ASSERT_EQ(w.activation.activePaths(), pathSet({ f + QLatin1Char('/') + a, f + QLatin1Char('/') + b }));

        c.change(w, f);
        QCoro::waitFor(w.library->rescanAll());
        w.scheduler.advance(60s);
        QStringList expected;
        for (const QString& name : c.activeAfter)
            expected.append(f + QLatin1Char('/') + name);
        EXPECT_EQ(w.activation.activePaths(), pathSet(expected));
        EXPECT_EQ(w.system.registered, pathSet(expected));
        QFile saved(ActivationManager::stateFilePath());
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(pathSet(ActivationManager::parseSavedPaths(saved.readAll()).value_or(QSet<QString>()).values()),
            pathSet(expected));
    }
}

// "Ne plus surveiller" withdrew only the files of the folder's current list: those of a folder unplugged
// at start-up (never listed since) stayed active with their links for good. Every activation under the
// folder goes now, listed or not.
TEST(FolderLibrary, removeWithdrawsEveryActivationUnderTheFolder_mendedUnlistedFilesStayedActive)
{
    World w;
    const QString f = w.folder(QStringLiteral("Disque"), { QStringLiteral("a.otf"), QStringLiteral("Sub/b.otf") });
    const QString g = w.folder(QStringLiteral("Disque 2"), { QStringLiteral("g.otf") });
    ASSERT_TRUE(w.add(f).ok());
    ASSERT_TRUE(w.add(g).ok());
    QCoro::waitFor(w.library->setAutoActivate(w.idOf(f), true));
    QCoro::waitFor(w.library->setAutoActivate(w.idOf(g), true));
    const QSet<QString> others = pathSet({ g + QStringLiteral("/g.otf") });
    ASSERT_EQ(w.activation.activePaths().size(), 3);

    // Unplugged before a start: the folder is never listed while it is away.
    ASSERT_TRUE(QDir().rename(f, w.sandbox.path(QStringLiteral("Débranché"))));
    w.reload();
    QCoro::waitFor(w.library->rescanAll());
    ASSERT_FALSE(w.library->files().contains(w.idOf(f)));
    QCoro::waitFor(w.library->remove(w.idOf(f)));

    EXPECT_TRUE(w.library->folder(w.idOf(g)));
    EXPECT_EQ(w.library->folders().size(), 1);
    EXPECT_EQ(w.activation.activePaths(), others);
    EXPECT_EQ(w.system.registered, others);
}

// While a folder's disk was away, fontconfig's cache of an active file's link folder could be rebuilt (by
// another link made there, or fc-cache): it then left the file out, and when the disk came back nothing
// made the cache stale again, so no other program listed the font. The rescan that finds the file back
// makes its link anew.
TEST(FolderLibrary, anActiveFontBackFromAnUnpluggedDiskIsListedAgainByOtherPrograms_mendedLeftOutOfTheCache)
{
    Sandbox sandbox;
    UserFontRegistry system;
    FakeFontRegistry previews;
    FakeScheduler scheduler;
    ActivationManager activation(system);
    FolderLibrary library(activation, previews, scheduler);
    const QString folder
        = FolderLibrary::normalizedPath(sandbox.copyFixtures(QStringLiteral("Disque"), { QStringLiteral("mono.ttf") }));
    const QString file = folder + QStringLiteral("/mono.ttf");
    ASSERT_TRUE(QCoro::waitFor(library.add(folder)).ok());
    QCoro::waitFor(library.setAutoActivate(library.folders().first().id, true));
    ASSERT_TRUE(FontListing::fcListFamilies().contains(QStringLiteral("Glyphora Fixed")));

    const QString away = sandbox.path(QStringLiteral("Débranché"));
    ASSERT_TRUE(QDir().rename(folder, away));
    QCoro::waitFor(library.rescanAll());
    FontConfig::refreshFolder(QFileInfo(UserFontRegistry::linkPath(file)).path());
    ASSERT_FALSE(FontListing::fcListFamilies().contains(QStringLiteral("Glyphora Fixed")));
    EXPECT_EQ(activation.activePaths(), pathSet({ file }));

    ASSERT_TRUE(QDir().rename(away, folder));
    QCoro::waitFor(library.rescanAll());
    EXPECT_EQ(activation.activePaths(), pathSet({ file }));
    EXPECT_TRUE(FontListing::fcListFamilies().contains(QStringLiteral("Glyphora Fixed")));
    EXPECT_TRUE(QCoro::waitFor(activation.deactivate({ file })));
}

// A watched folder renamed away and back while the program ran was never looked at again: files added to it
// meanwhile stayed out until the next start, and its own watch was gone, so a font deleted afterwards
// stayed listed and active. Its return is now seen, and its changes after it too.
TEST(FolderLibrary, aFolderRenamedAwayAndBackIsSeenAgainAndSoAreItsChanges_mendedNeverLookedAtAgain)
{
    World w;
    const QString f = w.folder(QStringLiteral("Disque"), { QStringLiteral("a.otf"), QStringLiteral("b.otf") });
    const QString a = f + QStringLiteral("/a.otf");
    const QString b = f + QStringLiteral("/b.otf");
    const QString c = f + QStringLiteral("/c.otf");
    ASSERT_TRUE(w.add(f).ok());
    const QString id = w.idOf(f);
    QCoro::waitFor(w.library->setAutoActivate(id, true));

    const QString away = w.sandbox.path(QStringLiteral("Ailleurs"));
    ASSERT_TRUE(QDir().rename(f, away));
    ASSERT_TRUE(w.eventually([&] { return w.library->isAway(id); }));
    touch(away + QStringLiteral("/c.otf"));
    ASSERT_TRUE(QDir().rename(away, f));
    ASSERT_TRUE(w.eventually([&] { return w.library->files().value(id).size() == 3; }));
    EXPECT_FALSE(w.library->isAway(id));
    EXPECT_EQ(w.activation.activePaths(), pathSet({ a, b, c }));

    ASSERT_TRUE(QFile::remove(a));
    ASSERT_TRUE(w.eventually([&] { return w.library->files().value(id).size() == 2; }));
    w.scheduler.advance(60s);
    EXPECT_EQ(w.activation.activePaths(), pathSet({ b, c }));
    EXPECT_EQ(w.system.registered, pathSet({ b, c }));
}

// A watched folder recorded as a disk's mount point and found later as a plain folder holding fonts (the
// disk's fonts copied in its place) was judged away for good: a font put in it was never listed nor linked,
// and its record never healed. Present, readable and holding fonts, it has returned; the record saved for the
// next start says what it is now. The directory a disk leaves in its place, without fonts, still stays away.
TEST(FolderLibrary, aMountPointFolderNowPlainAndHoldingFontsReturnsAndItsRecordHeals_mendedAwayForGood)
{
    World w;
    const QString f = w.folder(QStringLiteral("Disque"));
    const QString a = f + QStringLiteral("/a.otf");
    const QString b = f + QStringLiteral("/b.otf");
    QString id;
    {
        SmallFileSystem disk(f, 256 * 1024);
        GLYPHORA_SKIP_UNLESS_MOUNTED(disk);
        touch(a);
        ASSERT_TRUE(w.add(f).ok());
        id = w.idOf(f);
        QCoro::waitFor(w.library->setAutoActivate(id, true));
        ASSERT_TRUE(FolderLibrary::rootOf(f).rootIsMountPoint);
    }
    const auto savedRoot = [&] {
        QHash<QString, FolderLibrary::Root> roots;
        FolderLibrary::parseSavedFolders(contentOf(FolderLibrary::stateFilePath()), &roots);
        return roots.value(id);
    };
    ASSERT_TRUE(savedRoot().isMountPoint);

    // The directory a disk leaves may hold files of its own: they are no fonts.
    touch(f + QStringLiteral("/disque absent.txt"));
    w.reload();
    QCoro::waitFor(w.library->rescanAll());
    w.library->startMonitoring();
    EXPECT_TRUE(w.library->isAway(id));
    EXPECT_TRUE(w.activation.activePaths().contains(a));

    touch(b);
    ASSERT_TRUE(w.eventually([&] { return !w.library->isAway(id); }));
    EXPECT_EQ(w.library->files().value(id), QStringList { b });
    EXPECT_EQ(w.activation.activePaths(), pathSet({ b }));
    const FolderLibrary::Scan plain = FolderLibrary::rootOf(f);
    EXPECT_EQ(savedRoot(), (FolderLibrary::Root { plain.rootIdentity, false }));

    w.reload();
    QCoro::waitFor(w.library->rescanAll());
    EXPECT_FALSE(w.library->isAway(id));
    EXPECT_EQ(w.library->files().value(id), QStringList { b });
}

namespace {

// A library over the real activation links, the previews and the clock faked, with one watched folder of
// real fonts, active; on its own disk (a tmpfs mounted over it, as root only) when asked.
struct LinkedWorld {
    Sandbox sandbox;
    UserFontRegistry system;
    FakeFontRegistry previews;
    FakeScheduler scheduler;
    ActivationManager activation { system };
    FolderLibrary library { activation, previews, scheduler };
    QString folder = FolderLibrary::normalizedPath(sandbox.path(QStringLiteral("Polices")));
    QStringList files { folder + QStringLiteral("/mono.ttf"), folder + QStringLiteral("/Sub/plain-regular.ttf") };
    std::optional<SmallFileSystem> disk;
    QString id;

    // False when the folder could not be put on a disk of its own, or not watched. Its files are activated
    // by the folder's automatic activation, or by hand in a folder without it.
    bool watch(bool onItsOwnDisk, bool automatic = true)
    {
        if (onItsOwnDisk && !disk.emplace(folder, 1024 * 1024).mounted())
            return false;
        sandbox.copyFixtures(QStringLiteral("Polices"), { QStringLiteral("mono.ttf") });
        sandbox.copyFixtures(QStringLiteral("Polices/Sub"), { QStringLiteral("plain-regular.ttf") });
        if (!QCoro::waitFor(library.add(folder)).ok())
            return false;
        id = library.folders().first().id;
        if (automatic)
            QCoro::waitFor(library.setAutoActivate(id, true));
        else
            QCoro::waitFor(activation.activate(files));
        return activation.activePaths() == pathSet(files) && library.isMonitoring();
    }
    bool eventually(const std::function<bool()>& condition) { return eventuallyIdle(scheduler, library, condition); }
    int linkCount() const
    {
        int count = 0;
        for (const QString& file : files) {
            struct stat info { };
            if (::lstat(QFile::encodeName(UserFontRegistry::linkPath(file)).constData(), &info) == 0
                && S_ISLNK(info.st_mode))
                ++count;
        }
        return count;
    }
};

} // namespace

// A watched folder deleted and made again empty while the program ran (`rm -rf W && mkdir W`) was taken for
// the directory an unmounted disk leaves: its families stayed listed and active, their activation entries
// and links dangling, until the folder was removed from the list. Its fonts are gone: their list and their
// registrations go within seconds, with no rescan asked for, also when the folder was found missing before it
// was made again; their entries and links once they are not back within a minute.
TEST(FolderLibrary, aWatchedFolderRemadeEmptyLosesItsFontsWithinSeconds_mendedKeptAsAway)
{
    struct Case {
        const char* what;
        bool seenMissingFirst;
    };
    const Case cases[] = { { "remade at once", false }, { "found missing, then made again", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinkedWorld w;
        ASSERT_TRUE(w.watch(false));
        ASSERT_EQ(w.linkCount(), 2);

        ASSERT_TRUE(QDir(w.folder).removeRecursively());
        if (c.seenMissingFirst) {
            ASSERT_TRUE(w.eventually([&] { return w.library.isAway(w.id); }));
        }
        ASSERT_TRUE(QDir().mkdir(w.folder));
        EXPECT_TRUE(w.eventually([&] { return w.library.files().value(w.id).isEmpty(); }));
        EXPECT_FALSE(w.library.isAway(w.id));
        EXPECT_TRUE(w.previews.registered.isEmpty());
        w.scheduler.advance(60s);
        EXPECT_TRUE(w.eventually([&] { return w.activation.activePaths().isEmpty(); }));
        EXPECT_EQ(w.linkCount(), 0);
        EXPECT_TRUE(w.previews.registered.isEmpty());
        EXPECT_TRUE(w.library.previewRegistered().isEmpty());
        EXPECT_TRUE(w.library.folder(w.id)) << "the folder stays watched";
    }
}

// What must not be taken for a folder made again: an empty directory in its place that another disk leaves
// or brings. Its fonts are away, not gone: their list, registrations, entries and links stay.
TEST(FolderLibrary, aFolderWhoseDiskIsUnmountedOrCoveredStaysAwayWithItsFonts)
{
    struct Case {
        const char* what;
        bool onItsOwnDisk;
        std::function<void(LinkedWorld&)> change;
    };
    const Case cases[] = {
        { "its disk unmounted", true, [](LinkedWorld& w) { w.disk.reset(); } },
        { "its disk unmounted, the directory left made again", true,
            [](LinkedWorld& w) {
                w.disk.reset();
                QDir(w.folder).removeRecursively();
                QDir().mkdir(w.folder);
            } },
        // A mount changes no listing: the next rescan, whatever asks for it, finds it.
        { "an empty disk mounted over it", false,
            [](LinkedWorld& w) {
                w.disk.emplace(w.folder, 64 * 1024);
                QCoro::waitFor(w.library.rescanAll());
            } },
    };
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinkedWorld w;
        ASSERT_TRUE(w.watch(c.onItsOwnDisk));

        c.change(w);
        ASSERT_TRUE(!w.disk || w.disk->mounted());
        ASSERT_TRUE(w.eventually([&] { return w.library.isAway(w.id); }));
        EXPECT_EQ(pathSet(w.library.files().value(w.id)), pathSet(w.files));
        EXPECT_EQ(w.activation.activePaths(), pathSet(w.files));
        EXPECT_EQ(w.linkCount(), 2);
        EXPECT_EQ(w.previews.registered, pathSet(w.files));
        QCoro::waitFor(w.activation.deactivate(w.files));
        w.disk.reset();
    }
}

// A folder without automatic activation, its fonts activated by hand, emptied and filled again at the same
// paths (the folder remade, a file saved by deleting it first, a slow copy): every activation went with the
// first rescan that found the files gone, and none came back with them. A font back within a minute keeps
// its entry and its link, while the folder lists only what is on disk; one not back by then loses both.
TEST(FolderLibrary, handActivationsOfFontsBackWithinAMinuteAreKept_mendedLostWhenTheFolderWasRemade)
{
    struct Case {
        const char* what;
        bool remade; // else the files alone are deleted
        std::chrono::milliseconds firstBack;
        std::chrono::milliseconds between; // from one file back to the next
        bool kept;
    };
    const Case cases[] = {
        { "remade, refilled 2 s later", true, 2s, 0s, true },
        { "remade, refilled 5 s later", true, 5s, 0s, true },
        { "remade, refilled 35 s later", true, 35s, 0s, true },
        { "remade, refilled one font every 2 s", true, 2s, 2s, true },
        { "one file deleted and put back", false, 3s, 0s, true },
        { "remade, staying empty", true, 0s, 0s, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinkedWorld w;
        ASSERT_TRUE(w.watch(false, false));
        const QStringList fixtures { QStringLiteral("mono.ttf"), QStringLiteral("plain-regular.ttf") };
        const QStringList folders { QStringLiteral("Polices"), QStringLiteral("Polices/Sub") };
        const int leaving = c.remade ? 2 : 1;

        if (c.remade) {
            ASSERT_TRUE(QDir(w.folder).removeRecursively());
            ASSERT_TRUE(QDir().mkdir(w.folder));
        } else {
            ASSERT_TRUE(QFile::remove(w.files.first()));
        }
        QCoro::waitFor(w.library.rescanAll());
        EXPECT_EQ(w.library.files().value(w.id), w.files.mid(leaving)) << "only what is on disk is listed";
        EXPECT_EQ(w.previews.registered, pathSet(w.files.mid(leaving)));
        EXPECT_EQ(w.activation.activePaths(), pathSet(w.files));

        if (c.kept) {
            w.scheduler.advance(c.firstBack);
            for (int i = 0; i < leaving; ++i) {
                if (i > 0)
                    w.scheduler.advance(c.between);
                w.sandbox.copyFixtures(folders.at(i), { fixtures.at(i) });
                QCoro::waitFor(w.library.rescanAll());
            }
        }
        w.scheduler.advance(59s - c.firstBack - c.between);
        QCoreApplication::processEvents();
        EXPECT_EQ(w.activation.activePaths(), pathSet(w.files)) << "within the minute";
        w.scheduler.advance(61s);
        const QStringList activeAfter = c.kept ? w.files : w.files.mid(leaving);
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.activation.activePaths() == pathSet(activeAfter); }, kEventuallyMs))
            << w.activation.activePaths().values().join(QLatin1Char(' ')).toStdString();
        QCoro::waitFor(w.library.rescanAll());
        EXPECT_EQ(w.activation.activePaths(), pathSet(activeAfter)) << "after the minute and a rescan";
        EXPECT_EQ(w.linkCount(), activeAfter.size());
        EXPECT_EQ(pathSet(w.library.files().value(w.id)), pathSet(activeAfter));
        QCoro::waitFor(w.activation.deactivate(w.files));
    }
}

// A watched folder, or a subfolder of one, deleted and made again while a file in it was held open (by a
// viewer, a sync tool, this program): the kernel tells of the deletion only once the file is let go, so the
// watch stayed on the deleted directory and fonts put in the new one were not listed until some other change
// asked for a rescan. The new directory is watched within seconds, and what is put in it is listed.
TEST(FolderLibrary, aFolderRemadeWhileAFileInItIsHeldOpenIsWatchedAnew_mendedWatchLeftOnTheDeletedFolder)
{
    const QString cases[] = { QString(), QStringLiteral("/Sub") };
    for (const QString& below : cases) {
        SCOPED_TRACE(below.isEmpty() ? "the watched folder" : "a subfolder");
        World w;
        const QString f = w.folder(QStringLiteral("Disque"), { QStringLiteral("a.otf"), QStringLiteral("Sub/b.otf") });
        ASSERT_TRUE(w.add(f).ok());
        const QString id = w.idOf(f);
        const QString remade = f + below;
        QFile held(remade + (below.isEmpty() ? QStringLiteral("/a.otf") : QStringLiteral("/b.otf")));
        ASSERT_TRUE(held.open(QIODevice::ReadOnly));

        ASSERT_TRUE(QDir(remade).removeRecursively());
        ASSERT_TRUE(QDir().mkdir(remade));
        const QStringList left = below.isEmpty() ? QStringList() : QStringList { f + QStringLiteral("/a.otf") };
        ASSERT_TRUE(w.eventually([&] { return w.library->files().value(id) == left; }));
        const QString back = remade + QStringLiteral("/c.otf");
        touch(back);
        EXPECT_TRUE(w.eventually([&] { return w.library->files().value(id).contains(back); }));
    }
}
