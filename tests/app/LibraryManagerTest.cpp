/*
 * Checks LibraryManager's static text helpers against exact report strings, and its runs of
 * migration, restore and mass activation against fake services. The `Fakes` services record each
 * call in one shared log and return whatever the test has set. Each run test builds a manager from
 * `Fakes::services()` and starts `runMigration`, `runRestore`, `activateAll` or `deactivateAll`.
 * It then waits until `working()` turns false and compares the call order, `report()`, `error()`
 * and the manifest. Setting `holdActivation` parks the activation coroutine on `Gate` until the
 * test emits `opened()`, so a test can look at the manager while a run is still in progress.
 */
#include "app/LibraryManager.h"

#include "Eventually.h"
#include "LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <QMutex>
#include <QTest>
#include <QTranslator>

using LibraryMover::Progress;
using Phase = LibraryMover::Progress::Phase;

namespace {

MigrationManifest::Entry entry(const QString& name)
{
    // The second path is the one `managed()` reads back. Tests use it to predict the exact paths
    // that activate and deactivate receive for a given name.
    return { QStringLiteral("/home/ana/.local/share/fonts/") + name,
        QStringLiteral("/home/ana/.local/share/Glyphora/Library/") + name, QString(64, QLatin1Char('0')), 3, {} };
}

MigrationManifest manifestOf(const QStringList& names)
{
    // Entries are appended in the order of `names`. The activation log joins the paths in that
    // same order, so the expected log strings depend on it.
    MigrationManifest manifest = MigrationManifest::fresh();
    for (const QString& name : names)
        manifest.entries.append(entry(name));
    return manifest;
}

// A QObject whose only signal lets the fake activation coroutine suspend through `qCoro` until the
// test emits `opened()`. `Q_OBJECT` here is why the file ends by including its own moc output.
class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

// Services that log each call in order and answer what the test sets.
struct Fakes {
    // Guards `log`, because `note` is also called from the migrate and restore callbacks. Progress
    // reports are said to reach the main thread separately, so these callbacks need not run on it.
    QMutex mutex;
    QStringList log;
    // What `loadManifest` hands back. The manager loads it when it is constructed: in every run
    // test the log starts with "load" before any run is started. So by default each manager begins
    // with Old.otf managed, which is why `activateAll` logs Old.otf.
    MigrationManifest onDisk = manifestOf({ QStringLiteral("Old.otf") });
    LibraryMover::MigrationResult migration;
    LibraryMover::RestoreResult restore;
    // Replayed in order through the progress callback by both migrate and restore, before they
    // return their result.
    QList<Progress> reports;
    Gate gate;
    // When true, every activation waits for `gate.opened()`, keeping the manager in its working
    // state until the test releases it.
    bool holdActivation = false;
    // Returned by `settle`. A failure's message is expected to be appended to the run's text as a
    // warning.
    FileOps::Outcome settled = FileOps::Outcome::success();
    // Returned by `activationSaveError`. `nullopt` means the list of active fonts was saved; a
    // message means it was not, and it ends up in `error()`.
    std::optional<QString> activationUnsaved;
    // Stays `nullopt` until the manager calls the refresh service.
    std::optional<bool> managedLibraryListed; // as the last refresh of its sidebar row was told

    void note(const QString& line)
    {
        // Held only for the append, so callers on different threads see the log grow one whole
        // line at a time.
        QMutexLocker locker(&mutex);
        log.append(line);
    }

    LibraryManager::Services services()
    {
        // Every lambda captures `this`. The `Fakes` must therefore outlive the manager built from
        // these services, which is why each test declares `fakes` before `manager`.
        LibraryManager::Services s;
        // The optional list argument is ignored. Only the backup flag reaches the log, as "with
        // backup" or "without".
        s.migrate = [this](bool backup, std::optional<QStringList>, LibraryMover::ProgressCallback onProgress) {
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
            MigrationManifest::Loaded loaded;
            loaded.manifest = onDisk;
            return loaded;
        };
        // Logs the joined paths before suspending, so a held activation already shows in the log
        // while the manager is still working.
        s.activate = [this](QStringList paths) -> QCoro::Task<bool> {
            note(QStringLiteral("activate ") + paths.join(QLatin1Char(',')));
            if (holdActivation)
                co_await qCoro(&gate, &Gate::opened);
            co_return true;
        };
        // Completes at once, with no hold, unlike activate.
        s.deactivate = [this](QStringList paths) -> QCoro::Task<bool> {
            note(QStringLiteral("deactivate ") + paths.join(QLatin1Char(',')));
            co_return false;
        };
        s.settle = [this] {
            note(QStringLiteral("settle"));
            return settled;
        };
        s.activationSaveError = [this] { return activationUnsaved; };
        // Records the flag it is given, so a test can check whether the managed library's row was
        // last told it still holds moved files.
        s.refreshManagedLibraryEntry = [this](bool holdsMovedFiles) {
            note(QStringLiteral("refresh"));
            managedLibraryListed = holdsMovedFiles;
        };
        // Rescan and rebuild complete at once; only their place in the log is checked.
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
    // Paths under the library folder, as `entry` builds them for the same name.
    return entry(name).managedPath;
}

bool finishes(const LibraryManager& manager)
{
    // Polls with the event loop running, so queued coroutine steps and progress reports are
    // processed. It returns false after `kEventuallyMs`, which makes the calling ASSERT fail
    // instead of hanging.
    return QTest::qWaitFor([&] { return !manager.working(); }, kEventuallyMs);
}

// The files that stay are named F1.otf, F2.otf and so on, all for the one reason.
LibraryMover::MigrationResult migrationOf(int moved, int notMoved, const QString& reason = {}, bool backup = false)
{
    LibraryMover::MigrationResult result;
    result.moved = moved;
    // Names are 1-based. For example, `migrationOf(1, 2, "r")` gives moved 1 and notMoved F1.otf
    // and F2.otf, both with reason "r".
    for (int i = 1; i <= notMoved; ++i)
        result.notMoved.append({ QStringLiteral("F%1.otf").arg(i), reason });
    result.madeBackup = backup;
    return result;
}

// A plan whose take-over leaves that many files where they are.
LibraryMover::Plan planLeavingOut(int files)
{
    LibraryMover::Plan plan;
    // Reuses the not-moved list of a migration with reason "x". The expected texts therefore name
    // F1.otf onward, each followed by "(x)".
    plan.leftOut = migrationOf(0, files, QStringLiteral("x")).notMoved;
    return plan;
}

// How the report names the first `count` of those files.
QString namesOf(int count, const char* open = "« ", const char* close = " »")
{
    QStringList names;
    // The defaults give French guillemets with inner spaces; the English cases pass curly quotes.
    // For example, `namesOf(2)` is "« F1.otf », « F2.otf »".
    for (int i = 1; i <= count; ++i)
        names.append(QString::fromUtf8(open) + QStringLiteral("F%1.otf").arg(i) + QString::fromUtf8(close));
    return names.join(QStringLiteral(", "));
}

LibraryMover::RestoreReport restoreOf(int restored, int alreadyInPlace = 0, int missing = 0, int changed = 0)
{
    LibraryMover::RestoreReport report;
    report.restored = restored;
    report.alreadyInPlace = alreadyInPlace;
    report.missing = missing;
    // Names start at F0.otf. Only the number of entries shows in the report.
    for (int i = 0; i < changed; ++i)
        report.checksumMismatch.append(QStringLiteral("F%1.otf").arg(i));
    return report;
}

LibraryMover::RestoreReport notReturned(int count, const QString& reason)
{
    // Starts from all-zero counts, so the report's first sentence reads "0 fichier remis en
    // place." before the not-returned sentence.
    LibraryMover::RestoreReport report = restoreOf(0);
    report.notReturned = count;
    report.firstReason = reason;
    return report;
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
    // The value is current over total: 2 of 3 gives 2.0/3. The 0-of-0 done case checks that the
    // value is 0, not a division by zero, and that done always reads "Terminé" whatever its
    // counts. The "100% Sans %1.otf" name checks that file names are inserted verbatim, not read
    // as placeholders.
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

    // Each nonzero count adds one sentence, in the fixed order restored, already in place,
    // missing, changed. `restoreOf(3)` shows that zero counts add nothing.
    EXPECT_EQ(LibraryManager::restoreReport(restoreOf(5, 2, 3, 2)),
        QStringLiteral("5 fichiers remis en place. 2 fichiers étaient déjà à leur place. 3 fichiers introuvables. "
                       "2 fichiers ont changé depuis le déplacement (restaurés quand même)."));
    EXPECT_EQ(LibraryManager::restoreReport(restoreOf(3)), QStringLiteral("3 fichiers remis en place."));
    EXPECT_EQ(LibraryManager::migrationReport(migrationOf(3, 0)), QStringLiteral("3 fichiers déplacés et réactivés."));
    // The backup sentence is appended after the moved sentence only when `madeBackup` is set.
    EXPECT_EQ(LibraryManager::migrationReport(migrationOf(3, 0, {}, true)),
        QStringLiteral("3 fichiers déplacés et réactivés. Une sauvegarde complète a été conservée."));

    struct Space {
        int files;
        qint64 total;
        qint64 free;
        bool short_;
    };
    // For 100 bytes of files, 200 free bytes counts as short and 201 does not. One file of zero
    // bytes with zero free is short, while no files at all is never short.
    for (const Space& s : { Space { 1, 100, 200, true }, Space { 1, 100, 201, false }, Space { 1, 0, 0, true },
             Space { 0, 0, 0, false } }) {
        // Aggregate order: file list, total bytes, free bytes, fonts folder, and an empty left-out
        // list.
        LibraryMover::Plan plan { QStringList(s.files, QStringLiteral("/fonts/A.otf")), s.total, s.free,
            QStringLiteral("/fonts"), {} };
        EXPECT_EQ(LibraryManager::isShortOfSpace(plan), s.short_) << s.files << " " << s.total << " " << s.free;
    }
}

// Whatever did not happen is counted and told with its reasons, in the warning style; a whole success is not.
TEST(LibraryManager, partialResultsAreToldWithTheirCountAndReasons)
{
    const QString occupied = QStringLiteral("un autre fichier occupe « /home/ana/.local/share/fonts/A.otf »");
    struct MigrationCase {
        LibraryMover::MigrationResult result;
        QString text;
        bool partial;
    };
    // 151 files stayed, so 20 are named and the rest are counted: 151 − 20 = 131 "autres". The
    // backup sentence still comes last.
    const MigrationCase migrations[] = {
        { migrationOf(149, 151, QStringLiteral("Aucun espace disponible sur le périphérique"), true),
            QStringLiteral("149 fichiers déplacés et réactivés. 151 fichiers n'ont pas pu être déplacés : ")
                + namesOf(20)
                + QStringLiteral(" (Aucun espace disponible sur le périphérique) et 131 autres. Une sauvegarde "
                                 "complète a été conservée."),
            true },
        { migrationOf(0, 300, QStringLiteral("Permission non accordée")),
            QStringLiteral("300 fichiers n'ont pas pu être déplacés : ") + namesOf(20)
                + QStringLiteral(" (Permission non accordée) et 280 autres."),
            true },
        { migrationOf(300, 0), QStringLiteral("300 fichiers déplacés et réactivés."), false },
    };
    for (const MigrationCase& c : migrations) {
        EXPECT_EQ(LibraryManager::migrationReport(c.result), c.text);
        EXPECT_EQ(LibraryManager::isPartial(c.result), c.partial) << c.text.toStdString();
    }

    // Every file came back, yet the 300 copies left in the library make the result partial.
    LibraryMover::RestoreReport kept = restoreOf(0);
    kept.copiesKept = 300;
    kept.copiesKeptReason = QStringLiteral("la corbeille est inutilisable : Permission non accordée");
    kept.restored = 300;
    struct RestoreCase {
        LibraryMover::RestoreReport report;
        QString text;
        bool partial;
    };
    // In French a count of zero takes the singular, "0 fichier". The reason is printed after a
    // colon, in place of any file names.
    const RestoreCase restores[] = {
        { notReturned(2, occupied),
            QStringLiteral("0 fichier remis en place. 2 fichiers n'ont pas pu revenir : ") + occupied
                + QLatin1Char('.'),
            true },
        { kept,
            QStringLiteral("300 fichiers remis en place. 300 copies sont restées dans la bibliothèque : la corbeille "
                           "est inutilisable : Permission non accordée."),
            true },
        { restoreOf(0, 0, 1), QStringLiteral("0 fichier remis en place. 1 fichier introuvable."), true },
        { restoreOf(2, 1, 0, 1),
            QStringLiteral("2 fichiers remis en place. 1 fichier était déjà à sa place. 1 fichier a changé "
                           "depuis le déplacement (restauré quand même)."),
            false },
    };
    for (const RestoreCase& c : restores) {
        EXPECT_EQ(LibraryManager::restoreReport(c.report), c.text);
        EXPECT_EQ(LibraryManager::isPartial(c.report), c.partial) << c.text.toStdString();
    }
}

// A partial take-over used to give its count and only the first reason ("1 fichier n'a pas pu être
// déplacé : Permission non accordée."), which named no file. Each file is now named by its path under the
// fonts folder, the files that stayed for one reason together before it.
TEST(LibraryManager, aPartialTakeOverNamesEachFileItCouldNotMoveAndWhy)
{
    const QString denied = QStringLiteral("Permission non accordée");
    const QString unreadable = QStringLiteral("impossible de le lire");
    struct Case {
        QList<LibraryMover::NotMoved> stayed;
        QString text;
    };
    // Files are grouped by reason, and a reason's group is placed where its first file appears.
    // Arial.ttf and Sous/Arial.ttf share "denied" and come before B.otf, and the groups are
    // separated by " ; ".
    const Case cases[] = {
        { { { QStringLiteral("Sous/Arial.ttf"), denied } },
            QStringLiteral("1 fichier n'a pas pu être déplacé : « Sous/Arial.ttf » (Permission non accordée).") },
        { { { QStringLiteral("Arial.ttf"), denied }, { QStringLiteral("B.otf"), unreadable },
              { QStringLiteral("Sous/Arial.ttf"), denied } },
            QStringLiteral("3 fichiers n'ont pas pu être déplacés : « Arial.ttf », « Sous/Arial.ttf » (Permission non "
                           "accordée) ; « B.otf » (impossible de le lire).") },
        // Names and reasons are shown as they are, placeholders and all.
        { { { QStringLiteral("100% %1.otf"), QStringLiteral("%2") } },
            QStringLiteral("1 fichier n'a pas pu être déplacé : « 100% %1.otf » (%2).") },
    };
    for (const Case& c : cases) {
        // `moved` keeps its default, so each expected text starts with the not-moved sentence.
        LibraryMover::MigrationResult result;
        result.notMoved = c.stayed;
        EXPECT_EQ(LibraryManager::migrationReport(result), c.text);
        EXPECT_TRUE(LibraryManager::isPartial(result));
    }
}

// Counts take their singular and plural forms, in English and in French (singular for 0 and 1).
TEST(LibraryManager, countedTextsHaveSingularAndPluralForms)
{
    const QString occupied = QStringLiteral("un autre fichier occupe « /f/A.otf »");
    struct Language {
        const char* table;
        QStringList texts;
    };
    // Each list is read index by index against the ten texts built below. English uses the plural
    // for zero ("0 files"), French the singular ("0 fichier"). 21 files give 20 names and "1
    // other" or "1 autre".
    const Language languages[] = {
        { ":/i18n/glyphora_en.qm",
            { QStringLiteral("0 files put back. 1 file could not come back: ") + occupied + QLatin1Char('.'),
                QStringLiteral("0 files put back. 2 files could not come back: ") + occupied + QLatin1Char('.'),
                QStringLiteral("1 file put back. 1 file was already in place. 1 file not found. 1 file has changed "
                               "since the move (restored anyway)."),
                QStringLiteral("1 file moved and reactivated. 1 file could not be moved: “F1.otf” (x)."),
                QStringLiteral("2 files moved and reactivated."),
                QStringLiteral("21 files could not be moved: ") + namesOf(20, "“", "”")
                    + QStringLiteral(" (x) and 1 other."),
                QStringLiteral("2 files could not be moved: “A.otf” (x); “Sous/A.otf” (y)."),
                QStringLiteral("22 files could not be moved: ") + namesOf(20, "“", "”")
                    + QStringLiteral(" (x) and 2 others."),
                QStringLiteral("1 font file will stay where it is: “F1.otf” (x)."),
                QStringLiteral("22 font files will stay where they are: ") + namesOf(20, "“", "”")
                    + QStringLiteral(" (x) and 2 others.") } },
        { ":/i18n/glyphora_fr.qm",
            { QStringLiteral("0 fichier remis en place. 1 fichier n'a pas pu revenir : ") + occupied + QLatin1Char('.'),
                QStringLiteral("0 fichier remis en place. 2 fichiers n'ont pas pu revenir : ") + occupied
                    + QLatin1Char('.'),
                QStringLiteral("1 fichier remis en place. 1 fichier était déjà à sa place. 1 fichier introuvable. 1 "
                               "fichier a changé depuis le déplacement (restauré quand même)."),
                QStringLiteral("1 fichier déplacé et réactivé. 1 fichier n'a pas pu être déplacé : « F1.otf » (x)."),
                QStringLiteral("2 fichiers déplacés et réactivés."),
                QStringLiteral("21 fichiers n'ont pas pu être déplacés : ") + namesOf(20)
                    + QStringLiteral(" (x) et 1 autre."),
                QStringLiteral("2 fichiers n'ont pas pu être déplacés : « A.otf » (x) ; « Sous/A.otf » (y)."),
                QStringLiteral("22 fichiers n'ont pas pu être déplacés : ") + namesOf(20)
                    + QStringLiteral(" (x) et 2 autres."),
                QStringLiteral("1 fichier de police restera où il est : « F1.otf » (x)."),
                QStringLiteral("22 fichiers de police resteront où ils sont : ") + namesOf(20)
                    + QStringLiteral(" (x) et 2 autres.") } },
    };
    LibraryMover::MigrationResult twoReasons;
    twoReasons.notMoved
        = { { QStringLiteral("A.otf"), QStringLiteral("x") }, { QStringLiteral("Sous/A.otf"), QStringLiteral("y") } };
    // Each table is installed only while the texts are built. It is removed before the comparison
    // so that the next language does not stack on it, and before the translator goes out of scope
    // at the end of the iteration.
    for (const Language& language : languages) {
        QTranslator translator;
        // If the table cannot be loaded, the test stops before anything is installed.
        ASSERT_TRUE(translator.load(QLatin1String(language.table)));
        QCoreApplication::installTranslator(&translator);
        const QStringList texts { LibraryManager::restoreReport(notReturned(1, occupied)),
            LibraryManager::restoreReport(notReturned(2, occupied)),
            LibraryManager::restoreReport(restoreOf(1, 1, 1, 1)),
            LibraryManager::migrationReport(migrationOf(1, 1, QStringLiteral("x"))),
            LibraryManager::migrationReport(migrationOf(2, 0)),
            LibraryManager::migrationReport(migrationOf(0, 21, QStringLiteral("x"))),
            LibraryManager::migrationReport(twoReasons),
            LibraryManager::migrationReport(migrationOf(0, 22, QStringLiteral("x"))),
            LibraryManager::leftOutText(planLeavingOut(1)), LibraryManager::leftOutText(planLeavingOut(22)) };
        QCoreApplication::removeTranslator(&translator);
        EXPECT_EQ(texts, language.texts) << language.table;
    }
}

// "Vos N familles" counts the families of the files a move would take, not every family the system shows.
TEST(LibraryManager, familiesHoldingCountsOnlyTheFamiliesOfThoseFiles)
{
    // Builds a family with one face per file, each face named after the family and the file.
    const auto family = [](const QString& name, const QStringList& files) {
        FontFamily result { name, {} };
        for (const QString& file : files) {
            FontRecord face;
            face.postScriptName = name + QLatin1Char('-') + file;
            face.family = name;
            face.filePath = file;
            result.faces.append(face);
        }
        return result;
    };
    const QList<FontFamily> families { family(QStringLiteral("Inter"),
                                           { QStringLiteral("/f/Inter-R.otf"), QStringLiteral("/f/Sub/Inter-B.otf") }),
        family(QStringLiteral("DejaVu Sans"), { QStringLiteral("/usr/share/fonts/DejaVuSans.ttf") }),
        family(QStringLiteral("Mono"), { QStringLiteral("/f/Deep/Mono.ttf") }) };
    // An empty file list counts no family.
    EXPECT_EQ(LibraryManager::familiesHolding(families, {}), 0);
    EXPECT_EQ(LibraryManager::familiesHolding(families, { QStringLiteral("/f/Sub/Inter-B.otf") }), 1);
    // Both Inter files count Inter once, and Mono adds a second family. DejaVu Sans is never
    // counted because none of its files is in the list.
    EXPECT_EQ(LibraryManager::familiesHolding(families,
                  { QStringLiteral("/f/Inter-R.otf"), QStringLiteral("/f/Sub/Inter-B.otf"),
                      QStringLiteral("/f/Deep/Mono.ttf") }),
        2);
}

TEST(LibraryManager, migrationActivatesRefreshesRescansThenRebuilds)
{
    Fakes fakes;
    // The returned manifest also keeps the earlier Old.otf entry. Activation therefore receives
    // all three managed paths, while the report counts only `moved`, which is 2.
    fakes.migration.manifest
        = manifestOf({ QStringLiteral("Old.otf"), QStringLiteral("A.otf"), QStringLiteral("B.otf") });
    fakes.migration.manifest.backupPath = QStringLiteral("/backup");
    fakes.migration.moved = 2;
    fakes.migration.madeBackup = true;
    fakes.reports = { { 0, 2, QStringLiteral("A.otf"), Phase::backup },
        { 1, 2, QStringLiteral("B.otf"), Phase::moving }, { 2, 2, QString(), Phase::done } };
    // Held at the activation: work whose steps all end before they are awaited would otherwise finish
    // inside runMigration, on a loaded machine.
    fakes.holdActivation = true;
    LibraryManager manager(fakes.services());
    ASSERT_TRUE(manager.runMigration(true));
    // Three log lines are load, migrate and activate. The run has reached the held activation and
    // is still working.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fakes.log.size() == 3; }, kEventuallyMs));
    EXPECT_TRUE(manager.working());
    // While a run is in progress, both kinds of run are refused and log nothing, as the final log
    // comparison shows.
    EXPECT_FALSE(manager.runMigration(false));
    EXPECT_FALSE(manager.runRestore());
    emit fakes.gate.opened();
    ASSERT_TRUE(finishes(manager));

    // Migration order: load at construction, migrate, activate, settle, refresh, rescan, rebuild.
    // Each step is logged only once the one before it has been reached.
    EXPECT_EQ(fakes.log,
        (QStringList { QStringLiteral("load"), QStringLiteral("migrate with backup"),
            QStringLiteral("activate ")
                + QStringList { managed(QStringLiteral("Old.otf")), managed(QStringLiteral("A.otf")),
                    managed(QStringLiteral("B.otf")) }
                      .join(QLatin1Char(',')),
            QStringLiteral("settle"), QStringLiteral("refresh"), QStringLiteral("rescan"),
            QStringLiteral("rebuild") }));
    // Counts this migration's files, not the older entry.
    EXPECT_EQ(
        manager.report(), QStringLiteral("2 fichiers déplacés et réactivés. Une sauvegarde complète a été conservée."));
    EXPECT_FALSE(manager.error());
    // The manager's manifest becomes the one the migration returned, not the one loaded at
    // construction.
    EXPECT_EQ(manager.manifest().entries.size(), 3);
    // Each report reaches the main thread on its own, unawaited: the last may land after the end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return manager.progressText() == QStringLiteral("Terminé"); }, kEventuallyMs));
    // Checked only after the text settles, since the last report may arrive after `working()` is
    // already false.
    EXPECT_DOUBLE_EQ(manager.progressValue(), 1);
}

// A second take-over that moved one new file said « 1 fichier déplacé. 2 fichiers non activés : copies de
// polices déjà installées. »: the two were copies an earlier take-over had left out, and told. Each report
// counts the copies among the files its own run moved.
TEST(LibraryManager, aTakeOverCountsOnlyTheCopiesAmongTheFilesItMoved_itCountedThoseOfEarlierOnes)
{
    const QString earlierCopy = QStringLiteral("Earlier.otf");
    const QString ownCopy = QStringLiteral("Copy.otf");
    struct Case {
        const char* name;
        QStringList copies; // what the activation leaves out
        QString report;
    };
    const Case cases[] = {
        { "copies of earlier take-overs only", { earlierCopy }, QStringLiteral("2 fichiers déplacés et réactivés.") },
        { "one copy of its own too", { earlierCopy, ownCopy },
            QStringLiteral("2 fichiers déplacés. 1 fichier non activé : copie d'une police déjà installée.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fakes fakes;
        fakes.migration = migrationOf(2, 0);
        // Earlier.otf comes first in the returned manifest, with New.otf and Copy.otf after it.
        // The cases expect only Copy.otf to be counted as a copy when it is left out.
        fakes.migration.manifest = manifestOf({ earlierCopy, QStringLiteral("New.otf"), ownCopy });
        LibraryManager::Services services = fakes.services();
        // Replaces the activation path for this run. It returns the managed paths of the files the
        // activation left out, so the report can count them as copies.
        services.activateLeavingOutCopies = [&c](QStringList) -> QCoro::Task<QStringList> {
            QStringList leftOut;
            for (const QString& name : c.copies)
                leftOut.append(managed(name));
            co_return leftOut;
        };
        LibraryManager manager(services);
        ASSERT_TRUE(manager.runMigration(false));
        ASSERT_TRUE(finishes(manager));
        EXPECT_EQ(manager.report(), c.report);
    }
}

TEST(LibraryManager, failedMigrationShowsTheErrorAndCallsNothingAfter)
{
    // Both kinds of error must end the run right after migrate.
    for (const auto kind :
        { LibraryMover::MigrationError::Kind::nothingToMove, LibraryMover::MigrationError::Kind::busy }) {
        Fakes fakes;
        fakes.migration.error = LibraryMover::MigrationError(kind);
        LibraryManager manager(fakes.services());
        ASSERT_TRUE(manager.runMigration(false));
        ASSERT_TRUE(finishes(manager));
        // Neither activate nor settle nor anything after them is called once migrate reports an
        // error.
        EXPECT_EQ(fakes.log, (QStringList { QStringLiteral("load"), QStringLiteral("migrate without") }));
        EXPECT_EQ(manager.error(), LibraryMover::MigrationError(kind).description());
        EXPECT_FALSE(manager.report());
        // The manager keeps the manifest it loaded at construction when the migration fails.
        EXPECT_EQ(manager.manifest().entries, fakes.onDisk.entries);
    }
}

TEST(LibraryManager, migrationThatMovedNothingIsAWarningAndChangesNothingElse)
{
    Fakes fakes;
    fakes.migration = migrationOf(0, 3, QStringLiteral("Permission non accordée"));
    // The manifest returned is the one already on disk, so nothing new needs activating.
    fakes.migration.manifest = fakes.onDisk;
    LibraryManager manager(fakes.services());
    ASSERT_TRUE(manager.runMigration(false));
    ASSERT_TRUE(finishes(manager));
    // Settle still runs, but with nothing moved there is no activate, refresh, rescan or rebuild.
    EXPECT_EQ(fakes.log,
        (QStringList { QStringLiteral("load"), QStringLiteral("migrate without"), QStringLiteral("settle") }));
    EXPECT_FALSE(manager.report());
    // A run that moved nothing is shown as an error, not as a report.
    EXPECT_EQ(manager.error(),
        QStringLiteral("3 fichiers n'ont pas pu être déplacés : « F1.otf », « F2.otf », « F3.otf » (Permission "
                       "non accordée)."));
}

TEST(LibraryManager, partialMigrationActivatesWhatMovedAndIsAWarning)
{
    Fakes fakes;
    fakes.migration = migrationOf(1, 2, QStringLiteral("Aucun espace disponible sur le périphérique"));
    fakes.migration.manifest = manifestOf({ QStringLiteral("A.otf") });
    LibraryManager manager(fakes.services());
    ASSERT_TRUE(manager.runMigration(false));
    ASSERT_TRUE(finishes(manager));
    // A partial run goes through the whole chain for the file that moved, but its text is shown in
    // `error()`, never in `report()`.
    EXPECT_EQ(fakes.log,
        (QStringList { QStringLiteral("load"), QStringLiteral("migrate without"),
            QStringLiteral("activate ") + managed(QStringLiteral("A.otf")), QStringLiteral("settle"),
            QStringLiteral("refresh"), QStringLiteral("rescan"), QStringLiteral("rebuild") }));
    EXPECT_FALSE(manager.report());
    EXPECT_EQ(manager.error(),
        QStringLiteral("1 fichier déplacé et réactivé. 2 fichiers n'ont pas pu être déplacés : « F1.otf », "
                       "« F2.otf » (Aucun espace disponible sur le périphérique)."));
}

// A full disk used to end a take-over on the green "6 fichiers déplacés et réactivés." while the manifest and
// the set of active files were left unsaved. Whatever record the disk refused, the result is a warning
// that says what was not saved, where, and what was kept.
TEST(LibraryManager, aRecordTheDiskRefusedIsToldAndNeverShownAsSuccess)
{
    const QString manifestUnsaved = QStringLiteral(
        "le registre des déplacements « ~/.local/share/Glyphora/migration-manifest.json » n'a pas pu être "
        "enregistré (plus de place sur le disque) ; sa version précédente est conservée");
    const QString activationUnsaved = QStringLiteral("La liste des polices activées n'a pas pu être enregistrée dans "
                                                     "« ~/.local/share/Glyphora/activation.json » : plus de place sur "
                                                     "le disque. Le fichier garde la liste précédente ; les polices "
                                                     "restent actives ou inactives comme affiché, au prochain "
                                                     "démarrage aussi.");
    struct Case {
        const char* what;
        bool settleFails;
        bool dropUnsaved;
        bool activationFails;
        QString told;
    };
    // In the first case the settle failure adds a sentence about the journal being replayed at the
    // next start. In the second, only the unsaved message is appended. In the third, the
    // activation message is appended as it stands, with no "Attention : " prefix.
    const Case cases[] = {
        { "the journal cannot be folded in", true, false, false,
            QStringLiteral("Attention : ") + manifestUnsaved
                + QStringLiteral(". Les changements restent notés dans son journal, repris au prochain démarrage.") },
        { "a dropped entry cannot be recorded", false, true, false,
            QStringLiteral("Attention : ") + manifestUnsaved + '.' },
        { "the active set cannot be saved", false, false, true, activationUnsaved },
    };
    for (const Case& c : cases) {
        for (const bool restoring : { false, true }) {
            SCOPED_TRACE(testing::Message() << c.what << (restoring ? ", restoring" : ", moving"));
            Fakes fakes;
            fakes.migration = migrationOf(6, 0);
            fakes.migration.manifest = manifestOf({ QStringLiteral("A.otf") });
            fakes.restore.report = restoreOf(6);
            if (c.settleFails)
                fakes.settled = FileOps::Outcome::failure(manifestUnsaved);
            if (c.dropUnsaved)
                (restoring ? fakes.restore.manifestNotSaved : fakes.migration.manifestNotSaved) = manifestUnsaved;
            if (c.activationFails)
                fakes.activationUnsaved = activationUnsaved;
            LibraryManager manager(fakes.services());
            ASSERT_TRUE(restoring ? manager.runRestore() : manager.runMigration(false));
            ASSERT_TRUE(finishes(manager));
            EXPECT_FALSE(manager.report());
            const QString done = restoring ? QStringLiteral("6 fichiers remis en place.")
                                           : QStringLiteral("6 fichiers déplacés et réactivés.");
            // The outcome sentence comes first, then one space, then the warning. Both go to
            // `error()`.
            EXPECT_EQ(manager.error(), done + ' ' + c.told);
        }
    }
}

// Nothing is deactivated before it moved: a file that stays in the library stays active, and what came
// back is deactivated after.
TEST(LibraryManager, restoreDeactivatesOnlyWhatCameBackThenReloadsRefreshesAndRebuilds)
{
    Fakes fakes;
    fakes.restore.report = notReturned(1, QStringLiteral("un autre fichier occupe « /f/B.otf »"));
    fakes.restore.report.restored = 1;
    fakes.restore.toDeactivate = { managed(QStringLiteral("Old.otf")) };
    fakes.restore.toActivate = { managed(QStringLiteral("B.otf")) };
    // A single report, on the moving phase, so the progress text shows the restore label described
    // below.
    fakes.reports = { { 0, 2, QStringLiteral("Old.otf"), Phase::moving } };
    LibraryManager manager(fakes.services());
    // Set after construction, so only the reload that follows the restore reads B.otf. The
    // construction-time load has already read Old.otf.
    fakes.onDisk = manifestOf({ QStringLiteral("B.otf") });
    ASSERT_TRUE(manager.runRestore());
    ASSERT_TRUE(finishes(manager));
    // Restore order: load at construction, restore, deactivate what came back, activate what
    // stayed, settle, reload the manifest, refresh, rebuild. Unlike migration, there is no rescan.
    EXPECT_EQ(fakes.log,
        (QStringList { QStringLiteral("load"), QStringLiteral("restore"),
            QStringLiteral("deactivate ") + managed(QStringLiteral("Old.otf")),
            QStringLiteral("activate ") + managed(QStringLiteral("B.otf")), QStringLiteral("settle"),
            QStringLiteral("load"), QStringLiteral("refresh"), QStringLiteral("rebuild") }));
    EXPECT_FALSE(manager.report());
    EXPECT_EQ(manager.error(),
        QStringLiteral(
            "1 fichier remis en place. 1 fichier n'a pas pu revenir : un autre fichier occupe « /f/B.otf »."));
    // True because the reload after the restore returned a manifest that still holds B.otf.
    EXPECT_TRUE(manager.isMigrated());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return manager.progressText() == QStringLiteral("Restauration 0 / 2 — Old.otf"); }, kEventuallyMs));

    // A whole restore is a success.
    fakes.log.clear();
    fakes.restore = {};
    fakes.restore.report = restoreOf(1);
    fakes.onDisk = manifestOf({});
    ASSERT_TRUE(manager.runRestore());
    ASSERT_TRUE(finishes(manager));
    EXPECT_EQ(manager.report(), QStringLiteral("1 fichier remis en place."));
    EXPECT_FALSE(manager.error());
    // The reload read an empty manifest, so nothing counts as migrated any more.
    EXPECT_FALSE(manager.isMigrated());

    // A refused restore stops after the file work.
    fakes.log.clear();
    fakes.onDisk = manifestOf({ QStringLiteral("Old.otf") });
    // Reloads Old.otf into the finished manager, so it counts as migrated again before the refused
    // run.
    manager.sheetOpened();
    fakes.restore.error = LibraryMover::MigrationError(LibraryMover::MigrationError::Kind::busy);
    ASSERT_TRUE(manager.runRestore());
    ASSERT_TRUE(finishes(manager));
    // The log was cleared after the construction-time load, so this "load" comes from
    // `sheetOpened`. A refused restore calls nothing after "restore".
    EXPECT_EQ(fakes.log, (QStringList { QStringLiteral("load"), QStringLiteral("restore") }));
    EXPECT_EQ(manager.error(), QStringLiteral("Un déplacement ou une restauration est déjà en cours."));
    EXPECT_TRUE(manager.isMigrated());
}

// A restore on a full disk brought the fonts back but could not drop their entries from the record on disk;
// the sheet read that record again and said the fonts were still managed, beside "4 fichiers de police
// restent dans ~/.local/share/fonts".
TEST(LibraryManager, fontsARestoreBroughtBackAreNoLongerShownManagedWhenTheRecordCouldNotSay_mendedTheyWere)
{
    Fakes fakes;
    // Set before construction, so the manager starts with both fonts managed.
    fakes.onDisk = manifestOf({ QStringLiteral("Old.otf"), QStringLiteral("Kept.otf") });
    LibraryManager manager(fakes.services());
    fakes.restore.report = restoreOf(1);
    fakes.restore.toDeactivate = { managed(QStringLiteral("Old.otf")) };
    fakes.restore.toActivate = { managed(QStringLiteral("Kept.otf")) };
    fakes.restore.manifestNotSaved = QStringLiteral("plus de place sur le disque");
    ASSERT_TRUE(manager.runRestore());
    ASSERT_TRUE(finishes(manager));
    // Old.otf was deactivated as brought back, so it is dropped from the manager's manifest even
    // though the record on disk could not be updated.
    EXPECT_EQ(LibraryManager::managedPaths(manager.manifest()), QStringList { managed(QStringLiteral("Kept.otf")) });
    manager.sheetOpened();
    // The reopened sheet reads the record that still holds Old.otf, yet Old.otf is not shown as
    // managed again.
    EXPECT_EQ(LibraryManager::managedPaths(manager.manifest()), QStringList { managed(QStringLiteral("Kept.otf")) });

    // Moved in again, it is managed again.
    fakes.migration = migrationOf(1, 0);
    fakes.migration.manifest = manifestOf({ QStringLiteral("Kept.otf"), QStringLiteral("Old.otf") });
    ASSERT_TRUE(manager.runMigration(false));
    ASSERT_TRUE(finishes(manager));
    // A later migration whose manifest holds Old.otf again makes it managed once more, in manifest
    // order.
    EXPECT_EQ(LibraryManager::managedPaths(manager.manifest()),
        (QStringList { managed(QStringLiteral("Kept.otf")), managed(QStringLiteral("Old.otf")) }));
}

// "Tout restaurer" on a full disk brought every font back but could not drop their entries from the record
// on disk; the managed library's row, read from that record, stayed in the sidebar as "Bibliothèque
// Glyphora 0" until the next start. The row follows what the restore did, recorded or not.
TEST(LibraryManager, theManagedLibraryRowFollowsWhatARestoreBroughtBack_itStayedWhileTheRecordCouldNotSay)
{
    const QString old = QStringLiteral("Old.otf");
    const QString kept = QStringLiteral("Kept.otf");
    const QString full = QStringLiteral("plus de place sur le disque");
    struct Case {
        const char* name;
        QStringList back;
        QStringList stay;
        std::optional<QString> notSaved;
        bool listed;
    };
    const Case cases[] = {
        { "every font back, record not saved", { old, kept }, {}, full, false },
        { "one font stays, record not saved", { old }, { kept }, full, true },
        { "every font back, record saved", { old, kept }, {}, std::nullopt, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fakes fakes;
        fakes.onDisk = manifestOf({ old, kept });
        LibraryManager manager(fakes.services());
        // The restored count matches the fonts that came back. Those are deactivated, and any font
        // that stays is re-activated.
        fakes.restore.report = restoreOf(int(c.back.size()));
        for (const QString& name : c.back)
            fakes.restore.toDeactivate.append(managed(name));
        for (const QString& name : c.stay)
            fakes.restore.toActivate.append(managed(name));
        fakes.restore.manifestNotSaved = c.notSaved;
        // When the record was saved, the reload after the restore reads only what stays, just as
        // the real record would.
        if (!c.notSaved)
            fakes.onDisk = manifestOf(c.stay);
        ASSERT_TRUE(manager.runRestore());
        ASSERT_TRUE(finishes(manager));
        // The row stays listed exactly when some font remains in the library, whether or not the
        // record was saved.
        EXPECT_EQ(fakes.managedLibraryListed, c.listed);
    }
}

TEST(LibraryManager, reopenedSheetKeepsARunningOperationAndForgetsAFinishedOne)
{
    Fakes fakes;
    fakes.holdActivation = true;
    fakes.migration = migrationOf(1, 0);
    fakes.migration.manifest = manifestOf({ QStringLiteral("A.otf") });
    LibraryManager manager(fakes.services());
    ASSERT_TRUE(manager.runMigration(false));
    // Load, migrate and activate are logged, so the migration is held in its activation.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fakes.log.size() == 3; }, kEventuallyMs));
    manager.sheetOpened();
    EXPECT_TRUE(manager.working());
    EXPECT_EQ(manager.manifest().entries.size(), 1);
    // A sheet opened during a run does not reload: only the construction-time load is in the log.
    EXPECT_EQ(fakes.log.count(QStringLiteral("load")), 1);

    emit fakes.gate.opened();
    ASSERT_TRUE(finishes(manager));
    EXPECT_TRUE(manager.report());
    manager.sheetOpened();
    // Once the run has finished, opening the sheet clears its report and progress text and reloads
    // the manifest from disk.
    EXPECT_FALSE(manager.report());
    EXPECT_TRUE(manager.progressText().isEmpty());
    EXPECT_EQ(manager.manifest().entries, fakes.onDisk.entries);
}

TEST(LibraryManager, secondMassActivationWhileOneRunsIsIgnored)
{
    Fakes fakes;
    fakes.holdActivation = true;
    LibraryManager manager(fakes.services());
    // The first mass activation starts and is held at the gate. While it runs, further mass
    // activations and deactivations are refused.
    EXPECT_TRUE(manager.activateAll());
    EXPECT_FALSE(manager.activateAll());
    EXPECT_FALSE(manager.deactivateAll());
    emit fakes.gate.opened();
    // Polled, because the held activation ends only after the event loop delivers `opened()`. Once
    // it has ended, a deactivation is accepted.
    EXPECT_TRUE(QTest::qWaitFor([&] { return manager.deactivateAll(); }, kEventuallyMs));
    // Refused calls leave no line. Both mass actions act on the managed paths of the manifest
    // loaded at construction.
    EXPECT_EQ(fakes.log,
        (QStringList { QStringLiteral("load"), QStringLiteral("activate ") + managed(QStringLiteral("Old.otf")),
            QStringLiteral("deactivate ") + managed(QStringLiteral("Old.otf")) }));
}

#include "LibraryManagerTest.moc"
