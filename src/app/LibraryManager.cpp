/*
 * Carries out the library manager's moves, restores and mass activations, and builds the texts the
 * sheet shows for them. servicesOf wires each step to the application state, and both constructors
 * read the manifest at once. A move or restore is refused while m_working is set; otherwise
 * start() clears the last outcome and a coroutine is started without being awaited. Each coroutine
 * runs the file work on the user-initiated pool and relays progress to the main thread. It then
 * activates, settles the journal and publishes a report or an error, and checks a QPointer after
 * each await before touching the object again.
 */
#include "app/LibraryManager.h"

#include "app/AppState.h"
#include "app/CountTexts.h"
#include "app/LibraryState.h"
#include "library/ActivationManager.h"
#include "library/FolderLibrary.h"
#include "platform/FontConfig.h"
#include "platform/Guarded.h"
#include "platform/Paths.h"
#include "platform/WorkPools.h"

#include <QCoro/QCoroFuture>

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent>

#include <algorithm>

namespace {

// The activation of the files the manager handles as a whole: the copies of installed fonts left out when
// the program can tell them; the files it left out.
QCoro::Task<QStringList> activateWhole(LibraryManager::Services services, QStringList paths)
{
    // With the service that leaves copies out, its answer, the files it left unlinked, is passed
    // on; without it every path goes to `activate` and none counts as left out.
    if (services.activateLeavingOutCopies)
        co_return co_await services.activateLeavingOutCopies(std::move(paths));
    co_await services.activate(std::move(paths));
    co_return {};
}

// Every lambda below captures the application state by reference, so that state must outlive the
// manager and every copy of these services.
LibraryManager::Services servicesOf(AppState& state)
{
    LibraryManager::Services services;
    // Files left or entered the user's fonts folder, which fontconfig scans: this process sees it at once.
    services.migrate = [](bool backup, std::optional<QStringList> counted, LibraryMover::ProgressCallback onProgress) {
        LibraryMover::MigrationResult result = LibraryMover::migrate(backup, {}, onProgress, FileOps::real(), counted);
        // The folder is refreshed only when at least one file moved; a run that moved nothing
        // leaves it as fontconfig last saw it.
        if (result.moved > 0)
            FontConfig::refreshFolder(Paths::userFontsFolder());
        return result;
    };
    services.restoreAll = [](LibraryMover::ProgressCallback onProgress) {
        LibraryMover::RestoreResult result = LibraryMover::restoreAll({}, onProgress);
        // Same rule for a restore: only a restore that brought files back asks fontconfig to look
        // again.
        if (result.report.restored > 0)
            FontConfig::refreshFolder(Paths::userFontsFolder());
        return result;
    };
    // Files start-up found back at their place are no longer managed, whether or not the record took it.
    services.loadManifest = [&state] {
        MigrationManifest::Loaded loaded = MigrationManifest::loadChecked();
        const QSet<QString>& returned = state.library().returnedToPlace();
        // Entries whose managed path start-up found back in place are dropped from the loaded
        // manifest, whatever the file on disk still lists.
        if (!returned.isEmpty()) {
            loaded.manifest.entries.removeIf(
                [&returned](const MigrationManifest::Entry& entry) { return returned.contains(entry.managedPath); });
        }
        return loaded;
    };
    services.settle = [] { return LibraryMover::settle(); };
    services.activationSaveError = [&state] { return state.activation().saveError(); };
    services.activate = [&state](QStringList paths) { return state.activation().activate(std::move(paths)); };
    services.activateLeavingOutCopies
        = [&state](QStringList paths) { return state.library().activateLeavingOutCopies(std::move(paths)); };
    services.deactivate = [&state](QStringList paths) { return state.activation().deactivate(std::move(paths)); };
    services.refreshManagedLibraryEntry
        = [&state](bool holdsMovedFiles) { state.folderLibrary().refreshManagedLibraryEntry(holdsMovedFiles); };
    services.rescanAll = [&state] { return state.folderLibrary().rescanAll(); };
    services.rebuildIndex = [&state] { return state.library().rebuildIndex(); };
    return services;
}

std::optional<QString> activationSaveError(const LibraryManager::Services& services)
{
    // An unset service counts as having nothing unsaved.
    return services.activationSaveError ? services.activationSaveError() : std::nullopt;
}

// Sentences after a report's own, each after a space.
QString joined(const QStringList& sentences)
{
    // Each sentence gets a leading space, so the result appends straight after a report: {"A.",
    // "B."} gives " A. B.", and an empty list adds nothing.
    QString text;
    for (const QString& sentence : sentences)
        text += QLatin1Char(' ') + sentence;
    return text;
}

} // namespace

LibraryManager::LibraryManager(AppState& state, QObject* parent)
    : LibraryManager(servicesOf(state), parent)
{
    // The manifest is reloaded when start-up's list of returned files changes, but not during an
    // operation, which sets the manifest itself when it ends.
    connect(&state.library(), &LibraryState::returnedToPlaceChanged, this, [this] {
        if (!m_working)
            setManifest(m_services.loadManifest());
    });
}

LibraryManager::LibraryManager(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // Read at once, so isMigrated() and unreadableManifest() are right before the sheet first
    // opens.
    setManifest(m_services.loadManifest());
}

void LibraryManager::sheetOpened()
{
    // While an operation runs, its progress and result stay on show for a sheet opened again.
    if (m_working)
        return;
    setManifest(m_services.loadManifest());
    setProgress(QString(), 0);
    setReport(std::nullopt);
    setError(std::nullopt);
    setInstalledCopiesLeftOut(0);
}

bool LibraryManager::runMigration(bool backup, std::optional<QStringList> counted)
{
    if (m_working)
        return false;
    // The outcome is cleared before the coroutine starts, so a sheet never shows the last run's
    // report beside the new run's progress.
    start();
    migration(backup, std::move(counted));
    return true;
}

bool LibraryManager::runRestore()
{
    if (m_working)
        return false;
    start();
    restoration();
    return true;
}

bool LibraryManager::activateAll()
{
    // Mass activation checks only its own flag, not m_working.
    if (m_massActivationRunning)
        return false;
    massActivation(true);
    return true;
}

bool LibraryManager::deactivateAll()
{
    if (m_massActivationRunning)
        return false;
    massActivation(false);
    return true;
}

void LibraryManager::start()
{
    setWorking(true);
    setReport(std::nullopt);
    setError(std::nullopt);
}

LibraryMover::ProgressCallback LibraryManager::progressRelay(bool restoring)
{
    // Called on the worker: each report goes to the main thread on its own, unawaited. A report that
    // arrives after this object is gone is dropped there.
    QPointer<LibraryManager> self(this);
    // The progress is captured by value in the queued lambda, so the worker can report again at
    // once; the QPointer is tested on the main thread, where the object is deleted.
    return [self, restoring](const LibraryMover::Progress& progress) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, restoring, progress] {
                if (self)
                    self->setProgress(progressText(progress, restoring), progressValue(progress));
            },
            Qt::QueuedConnection);
    };
}

QCoro::Task<> LibraryManager::migration(bool backup, std::optional<QStringList> counted)
{
    QPointer<LibraryManager> self(this);
    const Services services = m_services;
    const LibraryMover::ProgressCallback onProgress = progressRelay(false);
    const auto failed = [this](const Guarded::Failure& failure) {
        stopOnFailure(tr("Déplacement impossible : %1").arg(failure.reason));
    };
    // The pool job captures the migrate function and its arguments by value and does not reach
    // into this object.
    auto work = Guarded::result(
        this, &WorkPools::userInitiated(),
        [migrate = services.migrate, backup, counted = std::move(counted), onProgress] {
            return migrate(backup, counted, onProgress);
        },
        failed);
    const std::optional<LibraryMover::MigrationResult> migrated = co_await work;
    // An empty result ends the run here without touching the working state, which is left to the
    // failure handler; a MigrationError is shown and ends the work through stopsOn.
    if (!migrated || stopsOn(migrated->error))
        co_return;
    const LibraryMover::MigrationResult& result = *migrated;
    // The entries of this run come last. A font moved in again is managed again, whatever an earlier
    // restore could not record.
    QSet<QString> movedNow;
    const QList<MigrationManifest::Entry>& entries = result.manifest.entries;
    // This run's entries are the last `moved` ones: with 10 entries and 3 moved, i runs from 7 to
    // 9; if moved exceeded the size, the loop would start at 0.
    for (qsizetype i = std::max<qsizetype>(0, entries.size() - result.moved); i < entries.size(); ++i)
        movedNow.insert(entries.at(i).managedPath);
    // Paths moved again leave m_backInPlace, so setManifest no longer hides them.
    m_backInPlace.subtract(movedNow);
    setManifest(result.manifest);
    // Every managed file is activated again, but the report counts only the copies among this run's files:
    // those an earlier take-over left out were told by its own report. A twin of a font left in the fonts
    // folder is a copy of an installed font as much as one the library finds.
    int leftOut = 0;
    if (result.moved > 0) {
        const auto thisRun = [&movedNow](const QString& path) { return movedNow.contains(path); };
        const QStringList copies = co_await activateWhole(services, result.toActivate());
        // For example, copies {a, b, c} of which a and b moved now, plus sameAsLeftBehind {d} with
        // d moved now, give leftOut 3.
        leftOut = int(std::count_if(copies.cbegin(), copies.cend(), thisRun)
            + std::count_if(result.sameAsLeftBehind.cbegin(), result.sameAsLeftBehind.cend(), thisRun));
    }
    // The activation is awaited on the main thread's event loop; the object may have been
    // destroyed meanwhile.
    if (!self)
        co_return;
    auto settling = Guarded::result(this, &WorkPools::userInitiated(), services.settle, failed);
    const std::optional<FileOps::Outcome> settled = co_await settling;
    if (!settled)
        co_return;
    // Settling and its warnings run even when nothing moved, so a journal left by the run is still
    // folded in.
    const QStringList unsaved = unsavedRecords(result.manifestNotSaved, *settled, activationSaveError(services));
    setOutcome(migrationReport(result, leftOut) + joined(unsaved), isPartial(result) || !unsaved.isEmpty());
    // With nothing moved, no refresh, rescan or index rebuild is needed, and the run ends here.
    if (result.moved == 0) {
        setWorking(false);
        co_return;
    }
    // isMigrated() reads the manifest set just above.
    services.refreshManagedLibraryEntry(isMigrated());
    co_await services.rescanAll();
    if (!self)
        co_return;
    co_await services.rebuildIndex();
    if (!self)
        co_return;
    setWorking(false);
}

QCoro::Task<> LibraryManager::restoration()
{
    QPointer<LibraryManager> self(this);
    const Services services = m_services;
    const LibraryMover::ProgressCallback onProgress = progressRelay(true);
    const auto failed = [this](const Guarded::Failure& failure) {
        stopOnFailure(tr("Restauration impossible : %1").arg(failure.reason));
    };
    auto work = Guarded::result(
        this, &WorkPools::userInitiated(),
        [restoreAll = services.restoreAll, onProgress] { return restoreAll(onProgress); }, failed);
    const std::optional<LibraryMover::RestoreResult> restored = co_await work;
    if (!restored || stopsOn(restored->error))
        co_return;
    const LibraryMover::RestoreResult& result = *restored;
    // Only what came back loses its activation, after it moved: a file that stays in the library stays
    // active, also when the restore stops half way.
    co_await services.deactivate(result.toDeactivate);
    // Activation waits for the deactivation, so the two never run at once.
    if (!self)
        co_return;
    co_await services.activate(result.toActivate);
    auto settling = Guarded::result(this, &WorkPools::userInitiated(), services.settle, failed);
    const std::optional<FileOps::Outcome> settled = co_await settling;
    if (!settled)
        co_return;
    // When the manifest could not be saved, the returned paths are remembered so the sheet hides
    // them though the disk still lists them; once it is saved, the disk is right and the set
    // empties.
    if (result.manifestNotSaved)
        m_backInPlace.unite(QSet<QString>(result.toDeactivate.begin(), result.toDeactivate.end()));
    else
        m_backInPlace.clear();
    // The manifest is read anew rather than taken from the result, then filtered through
    // m_backInPlace by setManifest.
    setManifest(services.loadManifest());
    const QStringList unsaved = unsavedRecords(result.manifestNotSaved, *settled, activationSaveError(services));
    setOutcome(restoreReport(result.report) + joined(unsaved), isPartial(result.report) || !unsaved.isEmpty());
    services.refreshManagedLibraryEntry(isMigrated());
    co_await services.rebuildIndex();
    if (!self)
        co_return;
    setWorking(false);
}

QCoro::Task<> LibraryManager::massActivation(bool activate)
{
    QPointer<LibraryManager> self(this);
    // Set before the first await, so a second request made while the files are linked is refused.
    m_massActivationRunning = true;
    const QStringList paths = managedPaths(m_manifest);
    int leftOut = 0;
    if (activate)
        leftOut = int((co_await activateWhole(m_services, paths)).size());
    else
        co_await m_services.deactivate(paths);
    if (!self)
        co_return;
    // The flag is cleared only when the object still exists; a deactivation leaves
    // installedCopiesLeftOut as it was.
    m_massActivationRunning = false;
    if (activate)
        setInstalledCopiesLeftOut(leftOut);
}

QStringList LibraryManager::managedPaths(const MigrationManifest& manifest)
{
    QStringList paths;
    paths.reserve(manifest.entries.size());
    for (const MigrationManifest::Entry& entry : manifest.entries)
        paths.append(entry.managedPath);
    return paths;
}

QString LibraryManager::progressText(const LibraryMover::Progress& progress, bool restoring)
{
    const QString done = QString::number(progress.done);
    const QString total = QString::number(progress.total);
    // A restore ignores the phase and always shows its own words with the current file.
    if (restoring)
        return tr("Restauration %1 / %2 — %3").arg(done, total, progress.currentFile);
    switch (progress.phase) {
    case LibraryMover::Progress::Phase::backup:
        return tr("Sauvegarde %1 / %2 — %3").arg(done, total, progress.currentFile);
    case LibraryMover::Progress::Phase::moving:
        return tr("Déplacement %1 / %2 — %3").arg(done, total, progress.currentFile);
    case LibraryMover::Progress::Phase::done:
        break;
    }
    // Reached for the done phase and for any phase the switch does not name.
    return tr("Terminé");
}

double LibraryManager::progressValue(const LibraryMover::Progress& progress)
{
    // A total of zero or less gives 0 rather than dividing by zero; 3 done of 12 gives 0.25.
    if (progress.total <= 0)
        return 0;
    return double(progress.done) / double(progress.total);
}

QString LibraryManager::notMovedText(const QList<LibraryMover::NotMoved>& files)
{
    // Files that stayed for one reason are named together, before it: a full disk gives one reason for
    // hundreds of files. Past the first few, a count: the box stays readable.
    QList<std::pair<QString, QStringList>> byReason;
    // Only the first kNamedFiles files are grouped and named: with 25 files, 20 are named and 5
    // are counted.
    const qsizetype named = std::min<qsizetype>(files.size(), kNamedFiles);
    for (qsizetype i = 0; i < named; ++i) {
        const LibraryMover::NotMoved& file = files.at(i);
        // Groups keep first-seen order: files x, y, z with reasons R1, R2, R1 give "« x », « z »
        // (R1) ; « y » (R2)".
        auto group = std::find_if(
            byReason.begin(), byReason.end(), [&file](const auto& entry) { return entry.first == file.reason; });
        if (group == byReason.end())
            group = byReason.insert(byReason.end(), { file.reason, {} });
        group->second.append(tr("« %1 »").arg(file.file));
    }
    QString text;
    for (const auto& [reason, names] : std::as_const(byReason)) {
        const QString clause = QStringLiteral("%1 (%2)").arg(names.join(QStringLiteral(", ")), reason);
        text = text.isEmpty() ? clause : tr("%1 ; %2").arg(text, clause);
    }
    if (files.size() > named)
        text = tr("%1 et %n autres", nullptr, int(files.size() - named)).arg(text);
    return text;
}

QString LibraryManager::leftOutText(const LibraryMover::Plan& plan)
{
    // Empty when the plan takes every file, so the question can leave the sentence out.
    if (plan.leftOut.isEmpty())
        return {};
    return tr("%n fichiers de police resteront où ils sont : %1.", nullptr, int(plan.leftOut.size()))
        .arg(notMovedText(plan.leftOut));
}

QString LibraryManager::migrationReport(const LibraryMover::MigrationResult& result, int leftOut)
{
    QStringList sentences;
    const int notMoved = int(result.notMoved.size());
    // Three cases: copies left out give the moved count and the copies sentence; otherwise a run
    // that moved something, or failed on nothing, says moved and reactivated, 0 included; a run
    // that moved nothing and failed on some files keeps only the failure sentence.
    if (leftOut > 0) {
        sentences.append(tr("%n fichiers déplacés.", nullptr, result.moved));
        sentences.append(CountTexts::installedCopiesNotActivated(leftOut));
    } else if (result.moved > 0 || notMoved == 0) {
        sentences.append(tr("%n fichiers déplacés et réactivés.", nullptr, result.moved));
    }
    if (notMoved > 0)
        sentences.append(
            tr("%n fichiers n'ont pas pu être déplacés : %1.", nullptr, notMoved).arg(notMovedText(result.notMoved)));
    if (result.madeBackup)
        sentences.append(tr("Une sauvegarde complète a été conservée."));
    return sentences.join(QLatin1Char(' '));
}

QStringList LibraryManager::unsavedRecords(const std::optional<QString>& manifestNotSaved,
    const FileOps::Outcome& settled, const std::optional<QString>& activation)
{
    const auto clause = [](QString text) {
        // A single trailing period is dropped so the message sits inside a longer sentence without
        // doubling it.
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        return text;
    };
    QStringList sentences;
    // The changes stay recorded in the journal, which every read applies and the next start folds in.
    if (!settled) {
        sentences.append(
            tr("Attention : %1. Les changements restent notés dans son journal, repris au prochain démarrage.")
                .arg(clause(settled.error)));
    } else if (manifestNotSaved) {
        sentences.append(tr("Attention : %1.").arg(clause(*manifestNotSaved)));
    }
    if (activation)
        sentences.append(*activation);
    return sentences;
}

bool LibraryManager::isPartial(const LibraryMover::MigrationResult& result)
{
    return !result.notMoved.isEmpty();
}

QString LibraryManager::restoreReport(const LibraryMover::RestoreReport& report)
{
    // The restored count always leads, even at 0; each further sentence appears only when its
    // count is above zero.
    QStringList sentences { tr("%n fichiers remis en place.", nullptr, report.restored) };
    if (report.alreadyInPlace > 0)
        sentences.append(tr("%n fichiers étaient déjà à leur place.", nullptr, report.alreadyInPlace));
    if (report.notReturned > 0)
        sentences.append(
            tr("%n fichiers n'ont pas pu revenir : %1.", nullptr, report.notReturned).arg(report.firstReason));
    if (report.copiesKept > 0) {
        sentences.append(tr("%n copies sont restées dans la bibliothèque : %1.", nullptr, report.copiesKept)
                             .arg(report.copiesKeptReason));
    }
    if (report.missing > 0)
        sentences.append(tr("%n fichiers introuvables.", nullptr, report.missing));
    if (!report.checksumMismatch.isEmpty()) {
        sentences.append(tr("%n fichiers ont changé depuis le déplacement (restaurés quand même).", nullptr,
            int(report.checksumMismatch.size())));
    }
    return sentences.join(QLatin1Char(' '));
}

bool LibraryManager::isPartial(const LibraryMover::RestoreReport& report)
{
    // Files that were already in place or changed since the move still count as a whole success.
    return report.notReturned > 0 || report.copiesKept > 0 || report.missing > 0;
}

bool LibraryManager::isShortOfSpace(const LibraryMover::Plan& plan)
{
    // Total 3 GB with 6 GB free gives 6 ≥ 6, short of space; with 7 GB free it is not. A plan with
    // no files is never short.
    return !plan.files.isEmpty() && 2 * plan.totalSize >= plan.freeSpace;
}

int LibraryManager::familiesHolding(const QList<FontFamily>& families, const QStringList& files)
{
    const QSet<QString> wanted(files.begin(), files.end());
    // A family counts once, however many of its faces are among the files.
    return int(std::count_if(families.begin(), families.end(), [&wanted](const FontFamily& family) {
        return std::any_of(family.faces.begin(), family.faces.end(),
            [&wanted](const FontRecord& face) { return wanted.contains(face.filePath); });
    }));
}

void LibraryManager::setManifest(const MigrationManifest& manifest, const std::optional<QString>& unreadable)
{
    // The manifest has no equality of its own: every assignment notifies.
    m_manifest = manifest;
    // Paths a restore brought back while the disk's manifest kept them are removed from each
    // manifest set here, whatever its source.
    if (!m_backInPlace.isEmpty()) {
        m_manifest.entries.removeIf(
            [this](const MigrationManifest::Entry& entry) { return m_backInPlace.contains(entry.managedPath); });
    }
    m_unreadableManifest = unreadable;
    emit manifestChanged();
}

void LibraryManager::setManifest(const MigrationManifest::Loaded& loaded)
{
    // The path of the unreadable file is kept only when the loaded manifest says it was
    // unreadable.
    setManifest(loaded.manifest, loaded.unreadable ? std::optional<QString>(loaded.unreadablePath) : std::nullopt);
}

bool LibraryManager::stopsOn(const std::optional<LibraryMover::MigrationError>& error)
{
    // No error leaves the working state unchanged and lets the run go on.
    if (!error)
        return false;
    setError(error->description());
    setWorking(false);
    return true;
}

void LibraryManager::stopOnFailure(const QString& text)
{
    setError(text);
    setWorking(false);
}

void LibraryManager::setInstalledCopiesLeftOut(int count)
{
    if (count == m_installedCopiesLeftOut)
        return;
    m_installedCopiesLeftOut = count;
    emit installedCopiesLeftOutChanged();
}

void LibraryManager::setWorking(bool working)
{
    // Like the other setters, it emits only on a real change, so repeated calls during a run cause
    // no extra updates.
    if (working == m_working)
        return;
    m_working = working;
    emit workingChanged();
}

void LibraryManager::setProgress(const QString& text, double value)
{
    if (text == m_progressText && value == m_progressValue)
        return;
    m_progressText = text;
    m_progressValue = value;
    emit progressChanged();
}

void LibraryManager::setOutcome(const QString& text, bool partial)
{
    // A partial outcome goes to `error`, the warning style; a whole success to `report`. The other
    // field keeps the value start() cleared.
    if (partial)
        setError(text);
    else
        setReport(text);
}

void LibraryManager::setReport(const std::optional<QString>& report)
{
    if (report == m_report)
        return;
    m_report = report;
    emit reportChanged();
}

void LibraryManager::setError(const std::optional<QString>& error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}
