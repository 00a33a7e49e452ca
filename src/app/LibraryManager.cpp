#include "app/LibraryManager.h"

#include "app/AppState.h"
#include "library/ActivationManager.h"
#include "library/FolderLibrary.h"
#include "platform/FontConfig.h"
#include "platform/Paths.h"
#include "platform/WorkPools.h"

#include <QCoro/QCoroFuture>

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent>

namespace {

LibraryManager::Services servicesOf(AppState& state)
{
    LibraryManager::Services services;
    // Files left or entered the user's fonts folder, which fontconfig scans: this process sees it at once.
    services.migrate = [](bool backup, LibraryMover::ProgressCallback onProgress) {
        LibraryMover::MigrationResult result = LibraryMover::migrate(backup, {}, onProgress);
        if (result.moved > 0)
            FontConfig::refreshFolder(Paths::userFontsFolder());
        return result;
    };
    services.restoreAll = [](LibraryMover::ProgressCallback onProgress) {
        LibraryMover::RestoreResult result = LibraryMover::restoreAll({}, onProgress);
        if (result.report.restored > 0)
            FontConfig::refreshFolder(Paths::userFontsFolder());
        return result;
    };
    services.loadManifest = [] { return MigrationManifest::load(); };
    services.activate = [&state](QStringList paths) { return state.activation().activate(std::move(paths)); };
    services.deactivate = [&state](QStringList paths) { return state.activation().deactivate(std::move(paths)); };
    services.refreshManagedLibraryEntry = [&state] { state.folderLibrary().refreshManagedLibraryEntry(); };
    services.rescanAll = [&state] { return state.folderLibrary().rescanAll(); };
    services.rebuildIndex = [&state] { return state.rebuildIndex(); };
    return services;
}

} // namespace

LibraryManager::LibraryManager(AppState& state, QObject* parent)
    : LibraryManager(servicesOf(state), parent)
{
}

LibraryManager::LibraryManager(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_manifest(m_services.loadManifest())
{
}

void LibraryManager::sheetOpened()
{
    if (m_working)
        return;
    setManifest(m_services.loadManifest());
    setProgress(QString(), 0);
    setReport(std::nullopt);
    setError(std::nullopt);
}

bool LibraryManager::runMigration(bool backup)
{
    if (m_working)
        return false;
    start();
    migration(backup);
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

QCoro::Task<> LibraryManager::migration(bool backup)
{
    QPointer<LibraryManager> self(this);
    const Services services = m_services;
    const LibraryMover::ProgressCallback onProgress = progressRelay(false);
    QFuture<LibraryMover::MigrationResult> work = QtConcurrent::run(&WorkPools::userInitiated(),
        [migrate = services.migrate, backup, onProgress] { return migrate(backup, onProgress); });
    const LibraryMover::MigrationResult result = co_await work;
    if (!self)
        co_return;
    if (!result.ok()) {
        setError(result.error->description());
        setWorking(false);
        co_return;
    }
    setManifest(result.manifest);
    co_await services.activate(managedPaths(result.manifest));
    if (!self)
        co_return;
    setReport(migrationReport(result.moved, backup));
    services.refreshManagedLibraryEntry();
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
    co_await services.deactivate(managedPaths(m_manifest));
    if (!self)
        co_return;
    const LibraryMover::ProgressCallback onProgress = progressRelay(true);
    QFuture<LibraryMover::RestoreResult> work = QtConcurrent::run(
        &WorkPools::userInitiated(), [restoreAll = services.restoreAll, onProgress] { return restoreAll(onProgress); });
    const LibraryMover::RestoreResult result = co_await work;
    if (!self)
        co_return;
    if (!result.ok()) {
        setError(result.error->description());
        setWorking(false);
        co_return;
    }
    setManifest(services.loadManifest());
    setReport(restoreReport(result.report));
    services.refreshManagedLibraryEntry();
    co_await services.rebuildIndex();
    if (!self)
        co_return;
    setWorking(false);
}

QCoro::Task<> LibraryManager::massActivation(bool activate)
{
    QPointer<LibraryManager> self(this);
    m_massActivationRunning = true;
    const QStringList paths = managedPaths(m_manifest);
    if (activate)
        co_await m_services.activate(paths);
    else
        co_await m_services.deactivate(paths);
    if (self)
        m_massActivationRunning = false;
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
    return tr("Terminé");
}

double LibraryManager::progressValue(const LibraryMover::Progress& progress)
{
    if (progress.total <= 0)
        return 0;
    return double(progress.done) / double(progress.total);
}

QString LibraryManager::migrationReport(int moved, bool backup)
{
    QString text = tr("%n fichiers déplacés et réactivés.", nullptr, static_cast<int>(moved));
    if (backup)
        text += QLatin1Char(' ') + tr("Une sauvegarde complète a été conservée.");
    return text;
}

QString LibraryManager::restoreReport(const LibraryMover::RestoreReport& report)
{
    QStringList lines { tr("%n fichiers remis en place.", nullptr, static_cast<int>(report.restored)) };
    if (report.alreadyInPlace > 0)
        lines.append(tr("%n fichiers étaient déjà à leur place.", nullptr, static_cast<int>(report.alreadyInPlace)));
    if (report.missing > 0)
        lines.append(tr("%n fichiers introuvables.", nullptr, static_cast<int>(report.missing)));
    if (!report.checksumMismatch.isEmpty()) {
        lines.append(tr("%n fichiers ont changé depuis le déplacement (restaurés quand même).", nullptr,
            static_cast<int>(report.checksumMismatch.size())));
    }
    return lines.join(QLatin1Char(' '));
}

bool LibraryManager::isShortOfSpace(const LibraryMover::Plan& plan)
{
    return 2 * plan.totalSize >= plan.freeSpace;
}

void LibraryManager::setManifest(const MigrationManifest& manifest)
{
    // The manifest has no equality of its own: every assignment notifies.
    m_manifest = manifest;
    emit manifestChanged();
}

void LibraryManager::setWorking(bool working)
{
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
