#include "app/LibraryManager.h"

#include "Eventually.h"
#include "LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <QMutex>
#include <QTest>

using LibraryMover::Progress;
using Phase = LibraryMover::Progress::Phase;

namespace {

MigrationManifest::Entry entry(const QString& name)
{
    return { QStringLiteral("/home/ana/.local/share/fonts/") + name,
        QStringLiteral("/home/ana/.local/share/Glyphora/Library/") + name, QString(64, QLatin1Char('0')), 3, {} };
}

MigrationManifest manifestOf(const QStringList& names)
{
    MigrationManifest manifest = MigrationManifest::fresh();
    for (const QString& name : names)
        manifest.entries.append(entry(name));
    return manifest;
}

class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

// Services that log each call in order and answer what the test sets.
struct Fakes {
    QMutex mutex;
    QStringList log;
    MigrationManifest onDisk = manifestOf({ QStringLiteral("Old.otf") });
    LibraryMover::MigrationResult migration;
    LibraryMover::RestoreResult restore;
    QList<Progress> reports;
    Gate gate;
    bool holdActivation = false;

    void note(const QString& line)
    {
        QMutexLocker locker(&mutex);
        log.append(line);
    }

    LibraryManager::Services services()
    {
        LibraryManager::Services s;
        s.migrate = [this](bool backup, LibraryMover::ProgressCallback onProgress) {
            note(QStringLiteral("migrate %1").arg(backup ? QStringLiteral("with backup") : QStringLiteral("without")));
            for (const Progress& progress : reports)
                onProgress(progress);
            return migration;
        };
        s.restoreAll = [this](LibraryMover::ProgressCallback onProgress) {
            note(QStringLiteral("restore"));
            for (const Progress& progress : reports)
                onProgress(progress);
            return restore;
        };
        s.loadManifest = [this] {
            note(QStringLiteral("load"));
            return onDisk;
        };
        s.activate = [this](QStringList paths) -> QCoro::Task<bool> {
            note(QStringLiteral("activate ") + paths.join(QLatin1Char(',')));
            if (holdActivation)
                co_await qCoro(&gate, &Gate::opened);
            co_return true;
        };
        s.deactivate = [this](QStringList paths) -> QCoro::Task<bool> {
            note(QStringLiteral("deactivate ") + paths.join(QLatin1Char(',')));
            co_return false;
        };
        s.refreshManagedLibraryEntry = [this] { note(QStringLiteral("refresh")); };
        s.rescanAll = [this]() -> QCoro::Task<> {
            note(QStringLiteral("rescan"));
            co_return;
        };
        s.rebuildIndex = [this]() -> QCoro::Task<> {
            note(QStringLiteral("rebuild"));
            co_return;
        };
        return s;
    }
};

QString managed(const QString& name)
{
    return entry(name).managedPath;
}

bool finishes(const LibraryManager& manager)
{
    return QTest::qWaitFor([&] { return !manager.working(); }, kEventuallyMs);
}

} // namespace

TEST(LibraryManager, texts)
{
    struct Case {
        Progress progress;
        bool restoring;
        QString text;
        double value;
    };
    const Case cases[] = {
        { { 0, 3, QStringLiteral("A.otf"), Phase::backup }, false, QStringLiteral("Sauvegarde 0 / 3 — A.otf"), 0 },
        { { 2, 3, QStringLiteral("100% Sans %1.otf"), Phase::moving }, false,
            QStringLiteral("Déplacement 2 / 3 — 100% Sans %1.otf"), 2.0 / 3 },
        { { 3, 3, QString(), Phase::done }, false, QStringLiteral("Terminé"), 1 },
        { { 1, 3, QStringLiteral("B.otf"), Phase::moving }, true, QStringLiteral("Restauration 1 / 3 — B.otf"),
            1.0 / 3 },
        { { 0, 0, QString(), Phase::done }, false, QStringLiteral("Terminé"), 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LibraryManager::progressText(c.progress, c.restoring), c.text);
        EXPECT_DOUBLE_EQ(LibraryManager::progressValue(c.progress), c.value);
    }

    EXPECT_EQ(LibraryManager::restoreReport({ 5, 2, 3, { QStringLiteral("a"), QStringLiteral("b") } }),
        QStringLiteral("5 fichiers remis en place. 2 fichiers étaient déjà à leur place. 3 fichiers introuvables. "
                       "2 fichiers ont changé depuis le déplacement (restaurés quand même)."));
    EXPECT_EQ(LibraryManager::restoreReport({ 3, 0, 0, {} }), QStringLiteral("3 fichiers remis en place."));
    EXPECT_EQ(LibraryManager::migrationReport(3, false), QStringLiteral("3 fichiers déplacés et réactivés."));
    EXPECT_EQ(LibraryManager::migrationReport(3, true),
        QStringLiteral("3 fichiers déplacés et réactivés. Une sauvegarde complète a été conservée."));

    struct Space {
        qint64 total;
        qint64 free;
        bool short_;
    };
    for (const Space& s : { Space { 100, 200, true }, Space { 100, 201, false }, Space { 0, 0, true } })
        EXPECT_EQ(LibraryManager::isShortOfSpace({ {}, s.total, s.free }), s.short_) << s.total << " " << s.free;
}

TEST(LibraryManager, migrationActivatesRefreshesRescansThenRebuilds)
{
    Fakes fakes;
    fakes.migration.manifest
        = manifestOf({ QStringLiteral("Old.otf"), QStringLiteral("A.otf"), QStringLiteral("B.otf") });
    fakes.migration.manifest.backupPath = QStringLiteral("/backup");
    fakes.migration.moved = 2;
    fakes.reports = { { 0, 2, QStringLiteral("A.otf"), Phase::backup },
        { 1, 2, QStringLiteral("B.otf"), Phase::moving }, { 2, 2, QString(), Phase::done } };
    LibraryManager manager(fakes.services());
    ASSERT_TRUE(manager.runMigration(true));
    EXPECT_TRUE(manager.working());
    EXPECT_FALSE(manager.runMigration(false));
    EXPECT_FALSE(manager.runRestore());
    ASSERT_TRUE(finishes(manager));

    EXPECT_EQ(fakes.log,
        (QStringList { QStringLiteral("load"), QStringLiteral("migrate with backup"),
            QStringLiteral("activate ")
                + QStringList { managed(QStringLiteral("Old.otf")), managed(QStringLiteral("A.otf")),
                    managed(QStringLiteral("B.otf")) }
                      .join(QLatin1Char(',')),
            QStringLiteral("refresh"), QStringLiteral("rescan"), QStringLiteral("rebuild") }));
    // Counts this migration's files, not the older entry.
    EXPECT_EQ(
        manager.report(), QStringLiteral("2 fichiers déplacés et réactivés. Une sauvegarde complète a été conservée."));
    EXPECT_FALSE(manager.error());
    EXPECT_EQ(manager.manifest().entries.size(), 3);
    EXPECT_EQ(manager.progressText(), QStringLiteral("Terminé"));
    EXPECT_DOUBLE_EQ(manager.progressValue(), 1);
}

TEST(LibraryManager, failedMigrationShowsTheErrorAndCallsNothingAfter)
{
    for (const auto kind :
        { LibraryMover::MigrationError::Kind::nothingToMove, LibraryMover::MigrationError::Kind::busy }) {
        Fakes fakes;
        fakes.migration.error = LibraryMover::MigrationError(kind);
        LibraryManager manager(fakes.services());
        ASSERT_TRUE(manager.runMigration(false));
        ASSERT_TRUE(finishes(manager));
        EXPECT_EQ(fakes.log, (QStringList { QStringLiteral("load"), QStringLiteral("migrate without") }));
        EXPECT_EQ(manager.error(), LibraryMover::MigrationError(kind).description());
        EXPECT_FALSE(manager.report());
        EXPECT_EQ(manager.manifest().entries, fakes.onDisk.entries);
    }
}

TEST(LibraryManager, restoreDeactivatesFirstThenReloadsRefreshesAndRebuilds)
{
    Fakes fakes;
    fakes.restore.report = { 1, 0, 0, {} };
    fakes.reports = { { 0, 1, QStringLiteral("Old.otf"), Phase::moving } };
    LibraryManager manager(fakes.services());
    fakes.onDisk = manifestOf({});
    ASSERT_TRUE(manager.runRestore());
    ASSERT_TRUE(finishes(manager));
    EXPECT_EQ(fakes.log,
        (QStringList { QStringLiteral("load"), QStringLiteral("deactivate ") + managed(QStringLiteral("Old.otf")),
            QStringLiteral("restore"), QStringLiteral("load"), QStringLiteral("refresh"), QStringLiteral("rebuild") }));
    EXPECT_EQ(manager.report(), QStringLiteral("1 fichier remis en place."));
    EXPECT_FALSE(manager.isMigrated());
    EXPECT_EQ(manager.progressText(), QStringLiteral("Restauration 0 / 1 — Old.otf"));

    // A refused restore stops after the file work.
    fakes.log.clear();
    fakes.onDisk = manifestOf({ QStringLiteral("Old.otf") });
    manager.sheetOpened();
    fakes.restore.error = LibraryMover::MigrationError(LibraryMover::MigrationError::Kind::busy);
    ASSERT_TRUE(manager.runRestore());
    ASSERT_TRUE(finishes(manager));
    EXPECT_EQ(fakes.log,
        (QStringList { QStringLiteral("load"), QStringLiteral("deactivate ") + managed(QStringLiteral("Old.otf")),
            QStringLiteral("restore") }));
    EXPECT_EQ(manager.error(), QStringLiteral("Un déplacement ou une restauration est déjà en cours."));
    EXPECT_TRUE(manager.isMigrated());
}

TEST(LibraryManager, reopenedSheetKeepsARunningOperationAndForgetsAFinishedOne)
{
    Fakes fakes;
    fakes.holdActivation = true;
    fakes.migration.manifest = manifestOf({ QStringLiteral("A.otf") });
    fakes.migration.moved = 1;
    LibraryManager manager(fakes.services());
    ASSERT_TRUE(manager.runMigration(false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fakes.log.size() == 3; }, kEventuallyMs));
    manager.sheetOpened();
    EXPECT_TRUE(manager.working());
    EXPECT_EQ(manager.manifest().entries.size(), 1);
    EXPECT_EQ(fakes.log.count(QStringLiteral("load")), 1);

    emit fakes.gate.opened();
    ASSERT_TRUE(finishes(manager));
    EXPECT_TRUE(manager.report());
    manager.sheetOpened();
    EXPECT_FALSE(manager.report());
    EXPECT_TRUE(manager.progressText().isEmpty());
    EXPECT_EQ(manager.manifest().entries, fakes.onDisk.entries);
}

TEST(LibraryManager, secondMassActivationWhileOneRunsIsIgnored)
{
    Fakes fakes;
    fakes.holdActivation = true;
    LibraryManager manager(fakes.services());
    EXPECT_TRUE(manager.activateAll());
    EXPECT_FALSE(manager.activateAll());
    EXPECT_FALSE(manager.deactivateAll());
    emit fakes.gate.opened();
    EXPECT_TRUE(QTest::qWaitFor([&] { return manager.deactivateAll(); }, kEventuallyMs));
    EXPECT_EQ(fakes.log,
        (QStringList { QStringLiteral("load"), QStringLiteral("activate ") + managed(QStringLiteral("Old.otf")),
            QStringLiteral("deactivate ") + managed(QStringLiteral("Old.otf")) }));
}

#include "LibraryManagerTest.moc"
