#include "library/ActivationManager.h"

#include "library/GlyphoraJson.h"
#include "platform/Paths.h"
#include "platform/UserFontRegistry.h"

#include "FakeFontRegistry.h"
#include "FontListing.h"
#include "Sandbox.h"
#include "SmallFileSystem.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>

#include <unistd.h>

#include <functional>

namespace {

QByteArray savedBytes()
{
    QFile file(ActivationManager::stateFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray jsonOf(const QStringList& paths)
{
    return GlyphoraJson::encode(QJsonArray::fromStringList(paths));
}

QSet<QString> setOf(const QStringList& paths)
{
    return QSet<QString>(paths.begin(), paths.end());
}

} // namespace

TEST(ActivationManager, activatedFileIsListedByFontconfigAndSavedUntilDeactivated)
{
    Sandbox sandbox;
    const QString file = sandbox.copyFixtures(QStringLiteral("Polices/Fixture"), { QStringLiteral("plain-italic.ttf") })
        + QStringLiteral("/plain-italic.ttf");
    UserFontRegistry registry;
    ActivationManager manager(registry);

    EXPECT_TRUE(QCoro::waitFor(manager.activate({ file })));
    EXPECT_EQ(manager.activePaths(), setOf({ file }));
    EXPECT_FALSE(manager.lastError());
    EXPECT_TRUE(
        FontListing::fcList(QStringLiteral("%{family}:%{style}")).contains(QStringLiteral("Glyphora Fixture:Italic")));
    QString escaped = file;
    escaped.replace(QLatin1Char('/'), QStringLiteral("\\/"));
    EXPECT_EQ(savedBytes(), QByteArray("[\n  \"") + escaped.toUtf8() + QByteArray("\"\n]"));

    EXPECT_TRUE(QCoro::waitFor(manager.deactivate({ file })));
    EXPECT_TRUE(manager.activePaths().isEmpty());
    EXPECT_EQ(savedBytes(), QByteArray("[]"));
    EXPECT_FALSE(FontListing::fcListFamilies().contains(QStringLiteral("Glyphora Fixture")));
    EXPECT_TRUE(QFile::exists(file));
}

// A registration that failed used to be recorded as a success: the program said active, nothing was.
TEST(ActivationManager, missingFileAnswersFalseAndStaysOutOfTheSet)
{
    Sandbox sandbox;
    const QString missing = sandbox.path(QStringLiteral("gone.otf"));
    UserFontRegistry registry;
    ActivationManager manager(registry);

    EXPECT_FALSE(QCoro::waitFor(manager.activate({ missing })));
    ASSERT_TRUE(manager.lastError());
    EXPECT_EQ(*manager.lastError(), QStringLiteral("Le fichier « gone.otf » est introuvable. (1 fichier)"));
    EXPECT_TRUE(manager.activePaths().isEmpty());
    EXPECT_FALSE(QFile::exists(ActivationManager::stateFilePath()));
}

// Files that are no fonts (here 300 empty ".ttf" files of an automatically activated folder) used to end
// as active entries, one each, with no link behind them.
TEST(ActivationManager, filesThatAreNoFontsNeverBecomeActive)
{
    Sandbox sandbox;
    QStringList empty;
    QDir().mkpath(sandbox.path(QStringLiteral("Vides")));
    for (int i = 0; i < 300; ++i) {
        empty.append(sandbox.path(QStringLiteral("Vides/vide-%1.ttf").arg(i)));
        QFile file(empty.last());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    UserFontRegistry registry;
    ActivationManager manager(registry);
    EXPECT_FALSE(QCoro::waitFor(manager.activate(empty)));
    EXPECT_TRUE(manager.activePaths().isEmpty());
    EXPECT_TRUE(UserFontRegistry::registeredFilesSync().isEmpty());
}

TEST(ActivationManager, reapplyOnLaunchKeepsGoneFilesAndRegistersTheRest)
{
    Sandbox sandbox;
    const QString kept
        = sandbox.copyFixtures(QStringLiteral("Kept"), { QStringLiteral("mono.ttf") }) + QStringLiteral("/mono.ttf");
    // On a volume that is not there: its folder is missing.
    const QString gone = sandbox.path(QStringLiteral("Volume/Polices/removed.ttf"));
    ASSERT_FALSE(GlyphoraJson::writeAtomically(ActivationManager::stateFilePath(), jsonOf({ gone, kept })));

    UserFontRegistry registry;
    ActivationManager manager(registry);
    manager.setActivePaths(ActivationManager::loadSavedPaths());
    EXPECT_EQ(manager.activePaths(), setOf({ gone, kept }));
    QCoro::waitFor(manager.reapplyOnLaunch());

    // The gone file is active again when it returns (a disk plugged in again).
    EXPECT_EQ(manager.activePaths(), setOf({ gone, kept }));
    EXPECT_EQ(savedBytes(), jsonOf({ kept, gone }));
    EXPECT_TRUE(FontListing::fcListFamilies().contains(QStringLiteral("Glyphora Fixed")));
    QCoro::waitFor(manager.deactivate({ kept }));
}

// A font deleted while the program was closed used to keep its dangling link and its place in the active
// set at every start. It goes now, with the link folder it leaves empty. A file whose folder is missing,
// empty (a mount point without its volume) or unreadable may come back, and keeps both.
TEST(ActivationManager, reapplyOnLaunchDropsFilesDeletedWhileClosed_mendedDanglingLinks)
{
    struct Case {
        const char* name;
        std::function<void(const QString& folder, const QString& file)> remove;
        bool dropped;
        bool needsUnprivileged = false; // root lists every folder whatever its mode
    };
    const Case cases[] = {
        { "deleted beside other files", [](const QString&, const QString& file) { QFile::remove(file); }, true },
        { "its folder is gone", [](const QString& folder, const QString&) { QDir(folder).removeRecursively(); },
            false },
        { "its folder is left empty",
            [](const QString& folder, const QString&) {
                for (const QString& name : QDir(folder).entryList(QDir::Files))
                    QFile::remove(folder + QLatin1Char('/') + name);
            },
            false },
        { "its folder cannot be listed",
            [](const QString& folder, const QString& file) {
                QFile::remove(file);
                QFile::setPermissions(folder, QFileDevice::Permissions());
            },
            false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsUnprivileged && ::geteuid() == 0)
            continue;
        Sandbox sandbox;
        const QString folder = sandbox.copyFixtures(
            QStringLiteral("Polices"), { QStringLiteral("mono.ttf"), QStringLiteral("plain-regular.ttf") });
        const QString file = folder + QStringLiteral("/mono.ttf");
        UserFontRegistry registry;
        {
            ActivationManager manager(registry);
            ASSERT_TRUE(QCoro::waitFor(manager.activate({ file })));
        }
        const QString link = UserFontRegistry::linkPath(file);
        c.remove(folder, file);

        ActivationManager manager(registry);
        manager.setActivePaths(ActivationManager::loadSavedPaths());
        QCoro::waitFor(manager.reapplyOnLaunch());
        EXPECT_EQ(manager.activePaths(), c.dropped ? QSet<QString>() : setOf({ file }));
        EXPECT_EQ(savedBytes(), c.dropped ? QByteArray("[]") : jsonOf({ file }));
        EXPECT_EQ(QFileInfo(link).isSymLink(), !c.dropped);
        // The only link of its folder.
        EXPECT_EQ(QFileInfo::exists(QFileInfo(link).path()), !c.dropped);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

TEST(ActivationManager, reapplyWithEmptySetCallsNothingAndWritesEmptyArray)
{
    Sandbox sandbox;
    FakeFontRegistry registry;
    ActivationManager manager(registry);
    QCoro::waitFor(manager.reapplyOnLaunch());
    EXPECT_TRUE(registry.registerCalls.isEmpty());
    EXPECT_EQ(savedBytes(), QByteArray("[]"));
}

// Refused registrations and removals used to be recorded as done.
TEST(ActivationManager, refusedFileSetsLastErrorAndOnlyAcceptedPathsChangeTheSet)
{
    Sandbox sandbox;
    FakeFontRegistry registry;
    registry.refuse(QStringLiteral("/f/y.otf"), QStringLiteral("Refusé"));
    ActivationManager manager(registry);
    QSignalSpy errorChanged(&manager, &ActivationManager::lastErrorChanged);

    EXPECT_FALSE(QCoro::waitFor(manager.activate({ QStringLiteral("/f/x.otf"), QStringLiteral("/f/y.otf") })));
    EXPECT_EQ(manager.lastError(), std::optional<QString>(QStringLiteral("Refusé (1 fichier)")));
    EXPECT_EQ(manager.activePaths(), setOf({ QStringLiteral("/f/x.otf") }));
    EXPECT_EQ(savedBytes(), jsonOf({ QStringLiteral("/f/x.otf") }));

    // Paths all active already: no call, no write, the error stays.
    QFile::remove(ActivationManager::stateFilePath());
    EXPECT_TRUE(QCoro::waitFor(manager.activate({ QStringLiteral("/f/x.otf") })));
    EXPECT_EQ(registry.registerCalls.size(), 1);
    EXPECT_FALSE(QFile::exists(ActivationManager::stateFilePath()));
    EXPECT_TRUE(manager.lastError());

    EXPECT_TRUE(QCoro::waitFor(manager.activate({ QStringLiteral("/f/z.otf") })));
    EXPECT_FALSE(manager.lastError());
    EXPECT_EQ(errorChanged.count(), 2);

    // None of these is active: nothing happens.
    EXPECT_TRUE(QCoro::waitFor(manager.deactivate({ QStringLiteral("/f/none.otf") })));
    EXPECT_TRUE(registry.unregisterCalls.isEmpty());

    // A removal the registry refuses (a link folder that refuses changes) leaves the file active.
    registry.refuse(QStringLiteral("/f/x.otf"), QStringLiteral("Lien non retiré"));
    EXPECT_FALSE(QCoro::waitFor(manager.deactivate({ QStringLiteral("/f/x.otf"), QStringLiteral("/f/z.otf") })));
    EXPECT_EQ(manager.activePaths(), setOf({ QStringLiteral("/f/x.otf") }));
    EXPECT_EQ(manager.lastError(), std::optional<QString>(QStringLiteral("Lien non retiré (1 fichier)")));
}

// One rule: the active set is what the links say. A file missing at start-up used to leave the set and
// keep its link (active everywhere once its disk was back, while the program said inactive); a link made
// just before a kill was never recorded; an unreadable "activation.json" became "[]" with the links left
// behind.
TEST(ActivationManager, theActiveSetFollowsTheLinks)
{
    Sandbox sandbox;
    const QString folder = sandbox.copyFixtures(QStringLiteral("Disque"),
        { QStringLiteral("mono.ttf"), QStringLiteral("plain-italic.ttf"), QStringLiteral("plain-regular.ttf") });
    const QString mono = folder + QStringLiteral("/mono.ttf");
    const QString italic = folder + QStringLiteral("/plain-italic.ttf");
    const QString regular = folder + QStringLiteral("/plain-regular.ttf");
    UserFontRegistry registry;
    {
        ActivationManager manager(registry);
        ASSERT_TRUE(QCoro::waitFor(manager.activate({ mono, italic })));
    }
    // Killed between the link and the save: the link exists, the saved set does not name it.
    ASSERT_FALSE(QCoro::waitFor(registry.registerFiles({ regular })).size());

    // The disk is gone at start-up.
    const QString away = sandbox.path(QStringLiteral("Ailleurs"));
    ASSERT_TRUE(QDir().rename(folder, away));
    {
        ActivationManager manager(registry);
        manager.setActivePaths(ActivationManager::loadSavedPaths());
        QCoro::waitFor(manager.reapplyOnLaunch());
        EXPECT_EQ(manager.activePaths(), setOf({ mono, italic, regular }));
        EXPECT_EQ(setOf(UserFontRegistry::registeredFilesSync()), setOf({ mono, italic, regular }));
    }
    ASSERT_TRUE(QDir().rename(away, folder));

    struct Case {
        const char* what;
        QByteArray contents; // of "activation.json"
    };
    const Case cases[] = {
        { "an element of the wrong type", QByteArray("[\"") + mono.toUtf8() + "\", 12]" },
        { "not JSON", "[\"/f/a.ttf\"," },
        { "an object", "{\"paths\": []}" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(GlyphoraJson::writeAtomically(ActivationManager::stateFilePath(), c.contents));
        ActivationManager manager(registry);
        manager.setActivePaths(ActivationManager::loadSavedPaths());
        EXPECT_TRUE(manager.activePaths().isEmpty());
        const QDir data = QFileInfo(ActivationManager::stateFilePath()).dir();
        const QStringList aside = data.entryList({ QStringLiteral("activation.json.unreadable-*") });
        ASSERT_EQ(aside.size(), 1);
        QFile kept(data.filePath(aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.contents);
        kept.remove();

        QCoro::waitFor(manager.reapplyOnLaunch());
        EXPECT_EQ(manager.activePaths(), setOf({ mono, italic, regular }));
        EXPECT_EQ(savedBytes(), jsonOf({ mono, italic, regular }));
    }

    ActivationManager manager(registry);
    manager.setActivePaths(ActivationManager::loadSavedPaths());
    EXPECT_TRUE(QCoro::waitFor(manager.deactivate({ mono, italic, regular })));
    EXPECT_TRUE(UserFontRegistry::registeredFilesSync().isEmpty());
}

TEST(ActivationManager, savedListIsSortedInPlainOrderOfComposedTexts)
{
    Sandbox sandbox;
    FakeFontRegistry registry;
    ActivationManager manager(registry);
    const QString decomposed = QStringLiteral("/f/e\u0301.ttf"); // "é" as e + combining acute
    QSignalSpy changed(&manager, &ActivationManager::activePathsChanged);

    QCoro::waitFor(manager.activate({ QStringLiteral("/f/b.ttf"), decomposed, QStringLiteral("/f/b.ttf") }));
    QCoro::waitFor(
        manager.activate({ QStringLiteral("/f/f.ttf"), QStringLiteral("/f/B.ttf"), QStringLiteral("/f/a.ttf") }));
    QCoro::waitFor(manager.activate({ QStringLiteral("/f/a.ttf") }));

    // A path given twice is handed over twice.
    EXPECT_EQ(registry.registerCalls.first(),
        (QStringList { QStringLiteral("/f/b.ttf"), decomposed, QStringLiteral("/f/b.ttf") }));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(savedBytes(),
        jsonOf({ QStringLiteral("/f/B.ttf"), QStringLiteral("/f/a.ttf"), QStringLiteral("/f/b.ttf"),
            QStringLiteral("/f/f.ttf"), decomposed }));
}

// A full disk used to leave "activation.json" empty (QSaveFile answered success after its flush failed) and
// nothing was said. On a data folder filled to its last page, an activation and a deactivation each leave
// the file byte for byte as it was and say what could not be saved, where, and that the file keeps the
// previous list; once there is room again, the next change saves the whole set and the message goes.
TEST(ActivationManager, aFullDiskLeavesTheSavedListWholeAndSaysSo)
{
    Sandbox sandbox;
    SmallFileSystem disk(Paths::dataFolder(), 128 * 1024);
    GLYPHORA_SKIP_UNLESS_MOUNTED(disk);
    FakeFontRegistry registry;
    ActivationManager manager(registry);
    ASSERT_TRUE(QCoro::waitFor(manager.activate({ QStringLiteral("/f/a.otf") })));
    const QByteArray before = savedBytes();
    ASSERT_EQ(before, jsonOf({ QStringLiteral("/f/a.otf") }));
    ASSERT_TRUE(disk.fill());
    QSignalSpy told(&manager, &ActivationManager::saveErrorChanged);

    const QString expected = QStringLiteral("La liste des polices activées n'a pas pu être enregistrée dans « %1 » : "
                                            "plus de place sur le disque. Le fichier garde la liste précédente ; les "
                                            "polices restent actives ou inactives comme affiché, au prochain "
                                            "démarrage aussi.")
                                 .arg(Paths::displayPath(ActivationManager::stateFilePath()));
    QCoro::waitFor(manager.activate({ QStringLiteral("/f/b.otf") }));
    EXPECT_EQ(manager.saveError(), expected);
    EXPECT_EQ(savedBytes(), before);
    QCoro::waitFor(manager.deactivate({ QStringLiteral("/f/a.otf") }));
    EXPECT_EQ(manager.saveError(), expected);
    EXPECT_EQ(savedBytes(), before);
    // Each refused change is told, not only the first.
    EXPECT_EQ(told.count(), 2);
    EXPECT_EQ(QDir(Paths::dataFolder()).entryList(QDir::Files | QDir::Hidden),
        QStringList({ QStringLiteral(".filler"), QStringLiteral("activation.json") }));

    disk.freeSpace();
    QCoro::waitFor(manager.activate({ QStringLiteral("/f/c.otf") }));
    EXPECT_FALSE(manager.saveError());
    EXPECT_EQ(savedBytes(), jsonOf({ QStringLiteral("/f/b.otf"), QStringLiteral("/f/c.otf") }));
}

// Without a disk to fill (no root): a folder in the file's place refuses the rename the same way.
TEST(ActivationManager, aSaveTheFolderRefusesIsTold)
{
    Sandbox sandbox;
    ASSERT_TRUE(QDir().mkpath(ActivationManager::stateFilePath() + QStringLiteral("/in-the-way")));
    FakeFontRegistry registry;
    ActivationManager manager(registry);
    QCoro::waitFor(manager.activate({ QStringLiteral("/f/a.otf") }));
    ASSERT_TRUE(manager.saveError());
    EXPECT_TRUE(manager.saveError()->startsWith(QStringLiteral("La liste des polices activées n'a pas pu être "
                                                               "enregistrée")));
    EXPECT_TRUE(QFileInfo(ActivationManager::stateFilePath()).isDir());
    EXPECT_EQ(QDir(Paths::dataFolder()).entryList(QDir::Files | QDir::Hidden), QStringList {});
}

// After a save the disk refused, a later change with nothing to do (the paths were already inactive) told the
// old failure again as its own, although there was room by then: "La liste des polices activées n'a pas
// pu être enregistrée…" after a restore that went well. It writes the list again instead.
TEST(ActivationManager, aChangeWithNothingToDoSavesTheListAnEarlierFailureLeftBehind_mendedItToldTheOldFailure)
{
    Sandbox sandbox;
    FakeFontRegistry registry;
    ActivationManager manager(registry);
    QStringList active;
    for (const bool activating : { false, true }) {
        SCOPED_TRACE(activating ? "activating what is active" : "deactivating what is not");
        // A folder in the file's place refuses the save of a real change.
        QFile::remove(ActivationManager::stateFilePath());
        ASSERT_TRUE(QDir().mkpath(ActivationManager::stateFilePath() + QStringLiteral("/in-the-way")));
        const QString added = activating ? QStringLiteral("/f/b.otf") : QStringLiteral("/f/a.otf");
        active.append(added);
        QCoro::waitFor(manager.activate({ added }));
        ASSERT_TRUE(manager.saveError());

        ASSERT_TRUE(QDir(ActivationManager::stateFilePath()).removeRecursively());
        QCoro::waitFor(activating ? manager.activate({ added }) : manager.deactivate({ QStringLiteral("/f/z.otf") }));
        EXPECT_FALSE(manager.saveError());
        EXPECT_EQ(savedBytes(), jsonOf(active));
    }
}

// On a full disk, "Tout désactiver" removed the links and told that the file kept its previous list; the
// next start read that list and activated the fonts again. A change the disk refused to record is now what
// the next start shows, either way: the links changed after the file was last written, and they hold.
TEST(ActivationManager, aChangeTheDiskRefusedToSaveIsWhatTheNextStartShows_mendedDeactivationsCameBack)
{
    struct Case {
        const char* what;
        QStringList before; // fixture names, active and saved
        bool activating;
        QStringList changed;
        QStringList after;
    };
    const QString mono = QStringLiteral("mono.ttf");
    const QString italic = QStringLiteral("plain-italic.ttf");
    const Case cases[] = {
        { "deactivating all", { mono, italic }, false, { mono, italic }, {} },
        { "deactivating one", { mono, italic }, false, { italic }, { mono } },
        { "activating", { mono }, true, { italic }, { mono, italic } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox sandbox;
        SmallFileSystem disk(Paths::dataFolder(), 128 * 1024);
        GLYPHORA_SKIP_UNLESS_MOUNTED(disk);
        const QString folder = sandbox.copyFixtures(QStringLiteral("Polices"), { mono, italic });
        const auto pathsOf = [&folder](const QStringList& names) {
            QStringList paths;
            for (const QString& name : names)
                paths.append(folder + QLatin1Char('/') + name);
            return paths;
        };
        UserFontRegistry registry;
        {
            ActivationManager manager(registry);
            ASSERT_TRUE(QCoro::waitFor(manager.activate(pathsOf(c.before))));
            const QByteArray saved = savedBytes();
            // Saved a while before the change: the file system's clock may not tick between two steps here.
            QFile file(ActivationManager::stateFilePath());
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
            file.close();
            ASSERT_TRUE(disk.fill());
            if (c.activating)
                QCoro::waitFor(manager.activate(pathsOf(c.changed)));
            else
                QCoro::waitFor(manager.deactivate(pathsOf(c.changed)));
            ASSERT_TRUE(manager.saveError());
            ASSERT_EQ(savedBytes(), saved);
            ASSERT_EQ(manager.activePaths(), setOf(pathsOf(c.after)));
        }
        for (const char* start : { "first start", "second start" }) {
            SCOPED_TRACE(start);
            ActivationManager manager(registry);
            manager.setActivePaths(ActivationManager::loadSavedPaths());
            QCoro::waitFor(manager.reapplyOnLaunch());
            EXPECT_EQ(manager.activePaths(), setOf(pathsOf(c.after)));
            EXPECT_EQ(setOf(UserFontRegistry::registeredFilesSync()), setOf(pathsOf(c.after)));
        }
        disk.freeSpace();
        ActivationManager manager(registry);
        manager.setActivePaths(ActivationManager::loadSavedPaths());
        QCoro::waitFor(manager.reapplyOnLaunch());
        EXPECT_EQ(manager.activePaths(), setOf(pathsOf(c.after)));
        EXPECT_EQ(savedBytes(), jsonOf(pathsOf(c.after)));
        QCoro::waitFor(manager.deactivate(pathsOf(c.after)));
    }
}
