#include "app/LibraryState.h"

#include "app/Notices.h"
#include "core/FontIndexStore.h"
#include "core/FontIndexer.h"
#include "platform/FontSystem.h"
#include "platform/Guarded.h"
#include "platform/PostScriptResolver.h"
#include "platform/RegisteredFontsNotifier.h"
#include "platform/Scheduler.h"
#include "platform/WorkPools.h"

#include <QFileInfo>
#include <QPointer>

using namespace std::chrono_literals;

namespace {

constexpr auto kRegistryRefreshDelay = 1500ms;

// What the registry offers now, compared with the records by PostScript name and file.
struct RegistryScan {
    // Faces new to the records, whose known file the registry no longer offers under that name (gone, or
    // no longer registered while another file of the name still is), or whose file changed since it was
    // read (a new version copied over it), one per PostScript name, in the order the system lists them
    // (the first face of a name that can be read wins).
    QList<FontRecord> changed;
    // PostScript names (NFC) offered now whose file exists, less those whose file changed and no longer
    // gives a face.
    QSet<QString> present;
    // The descriptors with duplicates removed, as a rebuild counts them, so that the next start finds
    // the saved list up to date.
    qint64 descriptorCount = 0;
    // What the system offered as the scan began, saved with the list for the next start to compare.
    QByteArray stamp;
};

// Runs on a worker thread over copies: touches no state of the application state.
RegistryScan scanRegisteredFonts(QList<FontRecord> records)
{
    QHash<QString, const FontRecord*> known;
    for (const FontRecord& record : std::as_const(records)) {
        const QString name = Text::nfc(record.postScriptName);
        if (!known.contains(name))
            known.insert(name, &record);
    }

    RegistryScan scan;
    scan.stamp = FontSystem::sourcesStamp();
    QSet<QString> distinctNames;
    QSet<std::pair<QString, QString>> offered; // (name, file) pairs whose file exists
    qint64 unnamed = 0;
    const QList<FontDescriptor> descriptors = FontIndexer::availableDescriptors(false);
    for (const FontDescriptor& descriptor : descriptors) {
        if (descriptor.postScriptName.isEmpty()) {
            ++unnamed;
            continue;
        }
        const QString name = Text::nfc(descriptor.postScriptName);
        distinctNames.insert(name);
        if (!descriptor.filePath.isEmpty() && !QFileInfo::exists(descriptor.filePath))
            continue;
        scan.present.insert(name);
        offered.insert({ name, descriptor.filePath });
    }
    // A record stays while its own file is offered, unchanged since it was read; one without a file stays
    // while its name is.
    QSet<QString> rewritten;
    for (auto it = known.cbegin(); it != known.cend(); ++it) {
        const FontRecord& record = **it;
        if (!record.filePath.isEmpty() && offered.contains({ it.key(), record.filePath })
            && !FontIndexer::isFileUnchanged(record))
            rewritten.insert(it.key());
    }
    const auto keeps = [&](const QString& name) {
        const auto record = known.constFind(name);
        return record != known.cend() && !rewritten.contains(name)
            && ((*record)->filePath.isEmpty() || offered.contains({ name, (*record)->filePath }));
    };

    QSet<QString> changedNames;
    for (const FontDescriptor& descriptor : descriptors) {
        if (descriptor.postScriptName.isEmpty())
            continue;
        const QString name = Text::nfc(descriptor.postScriptName);
        if (!offered.contains({ name, descriptor.filePath }) || keeps(name) || changedNames.contains(name))
            continue;
        if (std::optional<FontRecord> record = FontIndexer::extract(descriptor)) {
            changedNames.insert(name);
            scan.changed.append(*record);
        }
    }
    scan.present -= rewritten - changedNames;
    scan.descriptorCount = unnamed + distinctNames.size();
    return scan;
}

void saveResyncedRecords(
    std::shared_ptr<FontIndexStore> store, QList<FontRecord> records, qint64 descriptorCount, QByteArray stamp)
{
    if (WorkPools::isStopping())
        return;
    // Where each face lies in its file, as the scan (or the stored index before it) found it.
    FontIndexStore::RecordSources sources;
    sources.stamp = std::move(stamp);
    sources.revision = FontIndexer::kRevision;
    for (const FontRecord& record : std::as_const(records)) {
        const std::optional<FaceLocation> location = PostScriptResolver::shared().resolve(record.postScriptName);
        if (location && location->filePath == record.filePath)
            sources.faceIndices.insert(record.postScriptName, location->faceIndex);
    }
    // A failed save leaves the index file as it was; the list stays installed and nothing retries.
    store->replaceAll(records, descriptorCount, sources);
}

} // namespace

void LibraryState::startWatchingFontRegistry()
{
    RegisteredFontsNotifier& notifier = RegisteredFontsNotifier::instance();
    // The connection goes with the state, so the notifier never calls into a state that is gone.
    connect(&notifier, &RegisteredFontsNotifier::registeredFontsChanged, this, &LibraryState::scheduleRegistryRefresh);
}

QCoro::Task<> LibraryState::startRegistryWatch()
{
    // Fonts that other programs put into the user font folders are only announced while someone watches.
    if (std::exchange(m_registryWatchAsked, true) || RegisteredFontsNotifier::instance().isWatching())
        co_return;
    // A listing that fails leaves the watch for the next load to ask again.
    auto listing = Guarded::result(
        this, m_userInitiatedPool, &RegisteredFontsNotifier::listFolders, [this](const Guarded::Failure& failure) {
            m_registryWatchAsked = false;
            m_notices.setNotice(Notices::Notice {
                tr("Les dossiers de polices ne sont pas surveillés : %1").arg(failure.reason), true });
        });
    std::optional<RegisteredFontsNotifier::Listing> listed = co_await listing;
    RegisteredFontsNotifier& notifier = RegisteredFontsNotifier::instance();
    if (!listed || notifier.isWatching())
        co_return;
    notifier.startWatching(m_scheduler, std::move(*listed));
    m_startedRegistryWatch = true;
}

void LibraryState::stopWatchingFontRegistry()
{
    // The watch runs on this state's scheduler, which may not outlive the state.
    if (m_startedRegistryWatch)
        RegisteredFontsNotifier::instance().stopWatching();
    m_startedRegistryWatch = false;
    if (m_registryRefreshTask != 0)
        m_scheduler.cancel(m_registryRefreshTask);
    m_registryRefreshTask = 0;
}

void LibraryState::scheduleRegistryRefresh()
{
    if (m_registryRefreshTask != 0)
        m_scheduler.cancel(m_registryRefreshTask);
    QPointer<LibraryState> self(this);
    m_registryRefreshTask = m_scheduler.schedule(kRegistryRefreshDelay, [self] {
        if (!self)
            return;
        self->m_registryRefreshTask = 0;
        // Once started, a re-sync runs to its end whatever later notifications do; the Adobe Fonts
        // library is read again after it, not awaited.
        [](QPointer<LibraryState> library) -> QCoro::Task<> {
            co_await library->refreshRegisteredFonts();
            if (library)
                emit library->registryResynced();
        }(self);
    });
}

QCoro::Task<> LibraryState::refreshRegisteredFonts()
{
    // Dropped, not postponed: the running build reads the registry itself.
    if (m_isIndexing || !m_store.get())
        co_return;

    const auto failed = [this](const Guarded::Failure& failure) {
        m_notices.setNotice(
            Notices::Notice { tr("Mise à jour de la bibliothèque impossible : %1").arg(failure.reason), true });
    };
    auto scanning = Guarded::result(
        this, m_utilityPool, [records = m_allRecords] { return scanRegisteredFonts(records); }, failed);
    const std::optional<RegistryScan> scanned = co_await scanning;
    if (!scanned)
        co_return;
    const RegistryScan& scan = *scanned;
    m_notices.noticeNonRegularFontFiles();

    QSet<QString> changedNames;
    for (const FontRecord& record : scan.changed)
        changedNames.insert(Text::nfc(record.postScriptName));
    QList<FontRecord> records;
    records.reserve(m_allRecords.size() + scan.changed.size());
    for (const FontRecord& record : std::as_const(m_allRecords)) {
        const QString name = Text::nfc(record.postScriptName);
        if (scan.present.contains(name) && !changedNames.contains(name))
            records.append(record);
    }
    if (scan.changed.isEmpty() && records.size() == m_allRecords.size())
        co_return;
    records.append(scan.changed);
    apply(records);

    auto saving = Guarded::result(
        this, m_utilityPool,
        [store = m_store, records, count = scan.descriptorCount, stamp = scan.stamp]() mutable {
            saveResyncedRecords(std::move(store), std::move(records), count, std::move(stamp));
        },
        failed);
    const bool stillThere = co_await saving;
    if (!stillThere)
        co_return;
    startFingerprintsInBackground();
}
