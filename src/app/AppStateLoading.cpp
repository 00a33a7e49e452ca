#include "app/AppState.h"

#include "core/FontIndexStore.h"
#include "core/FontIndexer.h"
#include "library/ActivationManager.h"
#include "library/FolderLibrary.h"
#include "platform/MemoryRelease.h"
#include "similarity/FingerprintIndex.h"

#include <QCoro/QCoroFuture>

#include <QCoreApplication>
#include <QPointer>
#include <QStringMatcher>
#include <QtConcurrent>

namespace {

constexpr int kRecentsLimit = 40;
const QString kAdobeCacheMarker = QStringLiteral("/CoreSync/plugins/livetype/.r/.");

// The background steps of a load, kept out of the coroutine so its frame holds only plain values.
qint64 countDescriptors()
{
    return FontIndexer::availableDescriptors(true).size();
}

void saveRecords(std::shared_ptr<FontIndexStore> store, QList<FontRecord> records, qint64 descriptorCount)
{
    store->replaceAll(records, descriptorCount);
}

// Nothing waits for it; it stops where the state went away.
QCoro::Task<> buildFingerprints(QPointer<AppState> state)
{
    if (!state)
        co_return;
    // While another caller reads the store, that caller builds afterwards, over the records installed by then.
    const bool loaded = co_await state->fingerprints().loadStored();
    if (!loaded || !state)
        co_return;
    co_await state->fingerprints().build(state->allRecords());
}

}  // namespace

std::optional<QString> AppState::adobeFontsID(const QString& filePath)
{
    // Asked of every record at each installation: the matcher's skip table makes a miss cheap.
    static const QStringMatcher matcher(kAdobeCacheMarker);
    const qsizetype marker = matcher.indexIn(filePath);
    if (marker < 0)
        return std::nullopt;
    const qsizetype start = marker + kAdobeCacheMarker.size();
    const qsizetype dot = filePath.indexOf(QLatin1Char('.'), start);
    const QString id = filePath.mid(start, dot < 0 ? -1 : dot - start);
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

QCoro::Task<> AppState::load()
{
    if (m_isIndexing)
        co_return;
    setIsIndexing(true);
    setIndexProgress(0);
    if (!m_store) {
        setIsIndexing(false);
        co_return;
    }
    // Nothing stored (the first launch, a rebuild): this load builds, and says so from its start.
    setIsBuildingIndex(m_store->indexedCount() == 0);
    // Not awaited: the Adobe Fonts library arrives whenever its read ends.
    reloadAdobeLibrary();
    refreshGoogleInstalled();

    // A list that cannot be read is not shown as empty: the edits made over it would look saved.
    FontIndexStore::ReadError readError;
    const QSet<QString> favorites = m_store->favorites(&readError);
    const QList<FontIndexStore::CollectionRow> collectionRows = m_store->collections(&readError);
    const QStringList recents = m_store->recents(kRecentsLimit, &readError);
    CollectionMembers members;
    for (const FontIndexStore::CollectionRow& row : collectionRows)
        members.insert(Text::nfc(row.id), m_store->collectionMembers(row.id, &readError));
    if (!readError)
        readError = reloadTags();
    if (!readError)
        readError = reloadSmartCollections();
    if (readError) {
        setLoadError(tr("Lecture des listes de l'index impossible : %1").arg(readError->description()));
        setIsIndexing(false);
        co_return;
    }
    setFavorites(favorites);
    QList<Collection> collections;
    for (const FontIndexStore::CollectionRow& row : collectionRows)
        collections.append({ row.id, row.name });
    setCollections(collections);
    setRecents(recents);
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
        m_collectionCache.insert(it.key(), it.value());
        emit collectionCacheChanged();
    }
    startMissingFontsWatcher();

    QPointer<AppState> self(this);
    co_await m_activation->reapplyOnLaunch();
    if (!self)
        co_return;

    setIndexMessage(tr("Lecture des dossiers surveillés…"));
    m_folderLibrary->refreshManagedLibraryEntry();
    co_await m_folderLibrary->rescanAll();
    if (!self)
        co_return;
    m_folderLibrary->startMonitoring();

    // The store records the number of descriptors its records were built from, not the number of records:
    // faces the indexer skips (no usable PostScript name, unreadable files) would otherwise make an
    // unchanged system look changed and rebuild the index at every start.
    // Counting the system's fonts and reading the stored records both take a while and neither needs
    // the other, so the records are read while the count runs, and dropped when the counts differ.
    const qint64 storedCount = m_store->indexedCount();
    std::optional<QFuture<Installation>> reading;
    if (storedCount != 0)
        reading = QtConcurrent::run(
            m_userInitiatedPool, [store = m_store] { return prepareInstallation(store->loadAll()); });
    QFuture<qint64> counting = QtConcurrent::run(m_userInitiatedPool, countDescriptors);
    const qint64 descriptorCount = co_await counting;
    if (!self)
        co_return;

    if (reading && storedCount == descriptorCount) {
        setIndexMessage(tr("Lecture de l'index…"));
        Installation installation = co_await *reading;
        if (!self)
            co_return;
        if (!installation.records.isEmpty()) {
            install(std::move(installation));
            // Reading and grouping a large index frees about as much as it keeps.
            MemoryRelease::releaseInBackground();
            setIndexMessage(QString());
            startFingerprintsInBackground();
            setIsIndexing(false);
            postStartupNotice();
            co_return;
        }
    }

    setIsBuildingIndex(true);
    setIndexMessage(tr("Analyse de %n graisses…", nullptr, static_cast<int>(descriptorCount)));
    QFuture<FontIndexer::BuildResult> building = startRebuild();
    FontIndexer::BuildResult built = co_await building;
    if (!self)
        co_return;
    // A build always ends with its n / n report, but that report can still be queued when the finished
    // build is seen first (a small build on a busy machine): show it here, then drop anything late.
    if (built.descriptorCount > 0)
        showBuildProgress(built.descriptorCount, built.descriptorCount);
    m_acceptingProgress = false;

    apply(built.records);
    setIndexMessage(tr("Enregistrement…"));
    // A failed save is dropped: the records stay installed and the store keeps what it held.
    QFuture<void> saving =
        QtConcurrent::run(m_utilityPool, saveRecords, m_store, built.records, built.descriptorCount);
    co_await saving;
    if (!self)
        co_return;
    setIndexMessage(QString());
    startFingerprintsInBackground();
    setIsBuildingIndex(false);
    setIsIndexing(false);
    postStartupNotice();
}

void AppState::postStartupNotice()
{
    if (!m_startupNotice)
        return;
    setNotice(m_startupNotice);
    m_startupNotice.reset();
}

QFuture<FontIndexer::BuildResult> AppState::startRebuild()
{
    m_acceptingProgress = true;
    QPointer<AppState> self(this);
    // Called on the indexer's worker threads: the state is only looked at on the main thread.
    FontIndexer::ProgressHandler onProgress = [self](FontIndexer::Progress progress) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, progress] {
                if (self && self->m_acceptingProgress)
                    self->showBuildProgress(progress.done, progress.total);
            },
            Qt::QueuedConnection);
    };
    return QtConcurrent::run(m_userInitiatedPool, [onProgress = std::move(onProgress)] {
        return FontIndexer::buildIndexWithCount(onProgress);
    });
}

void AppState::showBuildProgress(qint64 done, qint64 total)
{
    setIndexProgress(total > 0 ? double(done) / double(total) : 0);
    setIndexMessage(tr("Analyse %1 / %2").arg(QString::number(done), QString::number(total)));
}

AppState::Installation AppState::prepareInstallation(QList<FontRecord> records)
{
    Installation installation;
    installation.families = FontIndexer::groupIntoFamilies(records);
    installation.familyByName.reserve(installation.families.size());
    installation.representatives.reserve(installation.families.size());
    for (const FontFamily& family : std::as_const(installation.families)) {
        installation.familyByName.insert(Text::nfc(family.name), family);
        installation.representatives.append(representativeFace(family));
    }
    for (const FontRecord& record : std::as_const(records)) {
        if (const auto id = adobeFontsID(record.filePath))
            installation.adobeIDs.insert(*id);
    }
    installation.searchIndex.build(installation.families);
    installation.records = std::move(records);
    return installation;
}

void AppState::apply(QList<FontRecord> records)
{
    install(prepareInstallation(std::move(records)));
}

void AppState::install(Installation installation)
{
    // The lookups and caches follow the new lists before any observer hears of them: an observer reading
    // a record through the index of the old list would read past the end of a shorter one.
    const bool recordsDiffer = !sameValue(m_allRecords, installation.records);
    const bool familiesDiffer = !sameValue(m_families, installation.families);
    m_allRecords = installation.records;
    m_families = installation.families;
    dropRecordCaches();
    m_familyByName = std::move(installation.familyByName);
    m_searchIndex = std::move(installation.searchIndex);
    // The character filter tests each family's representative face; reading those in the background
    // now spares its first use the wait.
    m_characterSets->warmUp(std::move(installation.representatives), m_utilityPool);
    if (recordsDiffer)
        emit allRecordsChanged();
    if (familiesDiffer)
        emit familiesChanged();
    setAdobeIndexedIDs(installation.adobeIDs);
    // What the replaced records and the grouping freed stays resident until released.
    MemoryRelease::releaseWhenIdle();
    setIndexProgress(1);
    // The stored fingerprints are read off the main thread by startFingerprintsInBackground(), which
    // follows every installation.
}

void AppState::startFingerprintsInBackground()
{
    // The vectors are read and computed on utility-priority threads; this task only waits for them.
    buildFingerprints(QPointer<AppState>(this));
}

QCoro::Task<> AppState::rebuildIndex()
{
    if (!m_store)
        co_return;
    // A failure is dropped: the load that follows compares against the unchanged stored count.
    m_store->replaceAll({});
    co_await load();
}
