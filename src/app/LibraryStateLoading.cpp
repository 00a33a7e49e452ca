#include "app/LibraryState.h"

#include "app/FaceCharacterSets.h"
#include "app/ObservedValue.h"

#include "app/Notices.h"
#include "core/FontIndexStore.h"
#include "core/FontIndexer.h"
#include "library/ActivationManager.h"
#include "library/FolderLibrary.h"
#include "library/LibraryMover.h"
#include "library/MigrationManifest.h"
#include "platform/FontSystem.h"
#include "platform/Guarded.h"
#include "platform/MemoryRelease.h"
#include "platform/PostScriptResolver.h"
#include "platform/WorkPools.h"
#include "similarity/FingerprintIndex.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

#include <QCoreApplication>
#include <QPointer>
#include <QStringMatcher>
#include <QtConcurrent>

#include <algorithm>

namespace {

const QString kAdobeCacheMarker = QStringLiteral("/CoreSync/plugins/livetype/.r/.");

// The background steps of a load, kept out of the coroutine so its frame holds only plain values.
FontIndexer::StoredRecords byPostScriptName(const QList<FontRecord>& records)
{
    FontIndexer::StoredRecords stored;
    stored.reserve(records.size());
    for (const FontRecord& record : records)
        stored.insert(Text::nfc(record.postScriptName), record);
    return stored;
}

struct SourcesCheck {
    QByteArray stamp;
    bool filesUnchanged = true;
};

// The records' files are looked at only when the stamp is the saved one: otherwise the listing compares
// them anyway.
SourcesCheck checkSources(const QList<FontRecord>& records, const QByteArray& savedStamp)
{
    SourcesCheck check;
    check.stamp = FontSystem::sourcesStamp();
    check.filesUnchanged = check.stamp == savedStamp && FontIndexer::areFilesUnchanged(records);
    return check;
}

struct Listing {
    QList<FontDescriptor> descriptors;
    // Whether the records are what a build over the descriptors would give (FontIndexer::confirms).
    bool confirmsRecords = false;
};

Listing listAndConfirm(const QList<FontRecord>& records, bool mayConfirm)
{
    Listing listing;
    listing.descriptors = FontIndexer::availableDescriptors(true);
    listing.confirmsRecords = mayConfirm && FontIndexer::confirms(listing.descriptors, records);
    return listing;
}

void saveRecords(std::shared_ptr<FontIndexStore> store, QList<FontRecord> records, qint64 descriptorCount,
    FontIndexStore::RecordSources sources)
{
    // A save not begun when the program quits is left for the next start, which builds again.
    if (WorkPools::isStopping())
        return;
    LibraryState::groupForStore(records, sources);
    store->replaceAll(records, descriptorCount, sources);
}

// The fingerprint workers of a build that follows a build of the index. On a first start every face
// lacks its vector, and the build begins while the index build's freed memory is still resident and the
// first samples are drawn: with a worker per core, each holding a face open, that moment was the
// program's peak (measured over the system fonts of a Debian machine, 8 workers: some 15 MB above idle).
// Two keep the build in the background at a fraction of that cost; a later start builds only what is
// new, on every core.
constexpr int kFingerprintWorkersAfterIndexBuild = 2;

// Nothing waits for it; it stops where the state went away.
QCoro::Task<> buildFingerprints(QPointer<LibraryState> library, FingerprintIndex& fingerprints, int maxWorkers)
{
    if (!library)
        co_return;
    // While another caller reads the store, that caller builds afterwards, over the records installed by then.
    const bool loaded = co_await fingerprints.loadStored();
    if (!loaded || !library)
        co_return;
    co_await fingerprints.build(library->allRecords(), maxWorkers);
}

} // namespace

std::optional<QString> LibraryState::adobeFontsID(const QString& filePath)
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

QCoro::Task<> LibraryState::finishInterruptedMove()
{
    // A move or restore that stopped before its activation step left its journal: the files it moved in
    // are activated, those that left the library deactivated, before the watched folders are read.
    QPointer<LibraryState> self(this);
    auto recovering = Guarded::result(
        this, m_userInitiatedPool, [] { return LibraryMover::recover(); },
        [this](const Guarded::Failure& failure) {
            m_notices.setNotice(
                Notices::Notice { tr("Reprise du déplacement interrompu impossible : %1").arg(failure.reason), true });
        });
    const std::optional<LibraryMover::Recovery> recovery = co_await recovering;
    if (!recovery || !recovery->pending)
        co_return;
    if (!recovery->toDeactivate.isEmpty())
        co_await m_activation.deactivate(recovery->toDeactivate);
    if (!self)
        co_return;
    if (!recovery->toActivate.isEmpty())
        co_await activateLeavingOutCopies(recovery->toActivate);
    if (!self)
        co_return;
    // The future is a named local, never awaited in place: see platform/Guarded.h.
    QFuture<void> settling = QtConcurrent::run(m_userInitiatedPool, [] { LibraryMover::settle(); });
    co_await settling;
}

QCoro::Task<> LibraryState::dropReturnedFonts()
{
    QPointer<LibraryState> self(this);
    auto checking = Guarded::result(
        this, m_userInitiatedPool, [] { return LibraryMover::dropReturned(); }, [](const Guarded::Failure&) {});
    const std::optional<LibraryMover::Returned> returned = co_await checking;
    if (!self || !returned || returned->managedPaths.isEmpty())
        co_return;
    // Also when the record kept them (no room to rewrite it): what is shown is what the disk holds.
    m_returnedToPlace.unite(QSet<QString>(returned->managedPaths.cbegin(), returned->managedPaths.cend()));
    emit returnedToPlaceChanged();
    co_await m_activation.deactivate(returned->managedPaths);
}

LibraryState::StoredIndex LibraryState::readStoredIndex(
    std::shared_ptr<FontIndexStore> store, QThreadPool* pool, bool withRecords)
{
    StoredIndex stored;
    QFuture<FontIndexStore::Health> checking = QtConcurrent::run(pool, [store] { return store->checkPages(); });
    const auto pagesDamaged = [&checking] {
        checking.waitForFinished();
        return checking.result() == FontIndexStore::Health::damaged;
    };
    const auto replaceDamaged = [&stored, &store] {
        FontIndexStore::OpenReport report;
        stored.replaceError = store->replaceDamagedFile(report);
        stored.replaced = report;
    };
    if (!withRecords) {
        if (pagesDamaged())
            replaceDamaged();
        return stored;
    }
    QList<FontRecord> records = store->loadAll(&stored.sources);
    // Where each face lies in its file: samples are drawn at once, without reading the files first.
    PostScriptResolver& resolver = PostScriptResolver::shared();
    for (const FontRecord& record : std::as_const(records)) {
        const auto index = stored.sources.faceIndices.constFind(record.postScriptName);
        if (index != stored.sources.faceIndices.constEnd())
            resolver.remember(record.postScriptName, { record.filePath, long(*index) });
    }
    stored.sources.faceIndices.clear();
    stored.installation = prepareInstallation(std::move(records), &stored.sources);
    stored.sources.families.clear();
    // What a damaged file gave is dropped whole: the records are built again from the fonts.
    if (pagesDamaged()) {
        stored = StoredIndex();
        replaceDamaged();
    }
    return stored;
}

QCoro::Task<> LibraryState::load()
{
    if (m_isIndexing)
        co_return;
    setIsIndexing(true);
    setIndexProgress(0);
    if (!m_store.get()) {
        setIsIndexing(false);
        co_return;
    }
    qint64 storedCount = m_store.get()->indexedCount();
    // Nothing stored (the first launch, a rebuild): this load builds, and says so from its start.
    setIsBuildingIndex(storedCount == 0);
    // Not awaited: the Adobe Fonts library arrives whenever its read ends.
    emit loadStarted();

    // The stored index is shown first, before the watched folders are read and before anything says
    // whether it is still current: on a library of tens of thousands of fonts those take seconds, and the
    // index read back is what they confirm nearly every time. The first load also finishes the store's
    // check of its pages there, before anything read from it is shown.
    QPointer<LibraryState> self(this);
    const auto failed = [this](const Guarded::Failure& failure) { failLoad(failure.reason); };
    FontIndexStore::RecordSources sources;
    bool showsStored = false;
    const bool checksPages = !m_checkedStorePages;
    m_checkedStorePages = true;
    if (storedCount != 0 || checksPages) {
        if (storedCount != 0)
            setIndexMessage(tr("Lecture de l'index…"));
        auto reading = Guarded::result(
            this, m_userInitiatedPool,
            [store = m_store, pool = m_userInitiatedPool, withRecords = storedCount != 0] {
                return readStoredIndex(store, pool, withRecords);
            },
            failed);
        std::optional<StoredIndex> stored = co_await reading;
        if (!stored)
            co_return;
        if (stored->replaced) {
            // As when the opening finds the damage: the file kept aside, a fresh index built, said once the
            // library is shown; or, when the file could not be moved, the library unavailable.
            if (stored->replaceError) {
                setStoreError(*stored->replaceError);
                setIsBuildingIndex(false);
                setIsIndexing(false);
                co_return;
            }
            if (stored->replaced->damagedCopy)
                m_notices.noteDamagedIndex(*stored->replaced->damagedCopy);
            storedCount = 0;
            setIsBuildingIndex(true);
        }
        sources = std::move(stored->sources);
        if (!stored->installation.records.isEmpty()) {
            install(std::move(stored->installation));
            // Reading and grouping a large index frees about as much as it keeps.
            MemoryRelease::releaseInBackground();
            showsStored = true;
        }
    }

    emit storedRecordsShown();
    co_await startRegistryWatch();
    if (!self)
        co_return;

    co_await m_activation.reapplyOnLaunch();
    if (!self)
        co_return;
    co_await finishInterruptedMove();
    if (!self)
        co_return;
    co_await dropReturnedFonts();
    if (!self)
        co_return;

    setIndexMessage(tr("Lecture des dossiers surveillés…"));
    // The record may still name fonts a restore put back when the disk could not take their drop: those
    // keep no file in the library.
    const QList<MigrationManifest::Entry> moved = MigrationManifest::load().entries;
    m_folderLibrary.refreshManagedLibraryEntry(std::any_of(moved.cbegin(), moved.cend(),
        [this](const MigrationManifest::Entry& entry) { return !m_returnedToPlace.contains(entry.managedPath); }));
    co_await m_folderLibrary.rescanAll();
    if (!self)
        co_return;
    m_folderLibrary.startMonitoring();

    // Whether the stored records are current. A stamp of what the system offers, equal to the one saved
    // with them, says so without listing a font, provided their files were not rewritten in place (which
    // leaves their folders, and so the stamp, as they were): a stat of each file tells.
    // Records another extraction made are never taken as current, however the system looks.
    const bool current = showsStored && sources.revision == FontIndexer::kRevision;
    auto stamping = Guarded::result(
        this, m_userInitiatedPool,
        [records = current ? m_allRecords : QList<FontRecord>(), saved = sources.stamp] {
            return checkSources(records, saved);
        },
        failed);
    const std::optional<SourcesCheck> check = co_await stamping;
    if (!check)
        co_return;
    const QByteArray stamp = check->stamp;
    if (current && !sources.stamp.isEmpty() && check->filesUnchanged) {
        finishLoad();
        co_return;
    }
    // From here until the end the library shown may not be the disk's: that is said over it, and what
    // the build behind does stays unsaid (its faces are nearly all taken over from the shown records).
    m_checksShownIndex = showsStored;
    if (showsStored)
        setIndexMessage(tr("Vérification de la bibliothèque…"));
    // Otherwise the listing is compared with the records file by file: a count that still matches says
    // nothing of a font replaced by another while the program was closed.
    auto listing = Guarded::result(
        this, m_userInitiatedPool,
        [records = current ? m_allRecords : QList<FontRecord>(), current] { return listAndConfirm(records, current); },
        failed);
    std::optional<Listing> listed = co_await listing;
    if (!listed)
        co_return;
    QList<FontDescriptor> descriptors = std::move(listed->descriptors);
    const qint64 descriptorCount = descriptors.size();
    if (listed->confirmsRecords && storedCount == descriptorCount) {
        // The new stamp vouches for the records it was just checked against, at the next start.
        auto vouching = Guarded::result(
            this, m_utilityPool, [store = m_store, stamp] { store->setSourcesStamp(stamp); }, failed);
        const bool vouched = co_await vouching;
        if (!vouched)
            co_return;
        finishLoad();
        co_return;
    }

    setIsBuildingIndex(true);
    if (!m_checksShownIndex)
        setIndexMessage(tr("Analyse de %n graisses…", nullptr, static_cast<int>(descriptorCount)));
    // The records read back stand for the faces whose files did not change, unless another extraction
    // made them.
    QList<FontRecord> reusable;
    if (showsStored && sources.revision == FontIndexer::kRevision)
        reusable = m_allRecords;
    auto building = startRebuild(std::move(descriptors), std::move(reusable));
    std::optional<FontIndexer::BuildResult> finished = co_await building;
    if (!finished)
        co_return;
    FontIndexer::BuildResult built = std::move(*finished);
    // A build always ends with its n / n report, but that report can still be queued when the finished
    // build is seen first (a small build on a busy machine): show it here, then drop anything late.
    if (built.descriptorCount > 0)
        showBuildProgress(built.descriptorCount, built.descriptorCount);
    m_acceptingProgress = false;

    apply(built.records);
    if (!m_checksShownIndex)
        setIndexMessage(tr("Enregistrement…"));
    // A failed save is dropped: the records stay installed and the store keeps what it held.
    FontIndexStore::RecordSources saved;
    saved.faceIndices = std::move(built.faceIndices);
    saved.stamp = stamp;
    saved.revision = FontIndexer::kRevision;
    auto saving = Guarded::result(
        this, m_utilityPool,
        [store = m_store, records = built.records, count = built.descriptorCount, saved]() mutable {
            saveRecords(std::move(store), std::move(records), count, std::move(saved));
        },
        failed);
    const bool stillThere = co_await saving;
    if (!stillThere)
        co_return;
    finishLoad();
}

void LibraryState::finishLoad()
{
    m_checksShownIndex = false;
    setIndexMessage(QString());
    startFingerprintsInBackground(m_isBuildingIndex ? kFingerprintWorkersAfterIndexBuild : 0);
    setIsBuildingIndex(false);
    setIsIndexing(false);
    m_notices.postStartupNotice();
    m_notices.noticeNonRegularFontFiles();
}

void LibraryState::failLoad(const QString& reason)
{
    m_acceptingProgress = false;
    m_checksShownIndex = false;
    setIndexMessage(QString());
    setIsBuildingIndex(false);
    setIsIndexing(false);
    m_notices.setNotice(Notices::Notice { tr("Chargement de la bibliothèque interrompu : %1").arg(reason), true });
}

QCoro::Task<std::optional<FontIndexer::BuildResult>> LibraryState::startRebuild(
    QList<FontDescriptor> descriptors, QList<FontRecord> reusable)
{
    m_acceptingProgress = true;
    QPointer<LibraryState> self(this);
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
    return Guarded::result(
        this, m_userInitiatedPool,
        [onProgress = std::move(onProgress), descriptors = std::move(descriptors), reusable = std::move(reusable)] {
            return FontIndexer::buildFrom(descriptors, onProgress, byPostScriptName(reusable));
        },
        [this](const Guarded::Failure& failure) { failLoad(failure.reason); });
}

void LibraryState::showBuildProgress(qint64 done, qint64 total)
{
    setIndexProgress(total > 0 ? double(done) / double(total) : 0);
    if (!m_checksShownIndex)
        setIndexMessage(tr("Analyse %1 / %2").arg(QString::number(done), QString::number(total)));
}

QString LibraryState::familiesForm()
{
    return QStringLiteral("%1 fold %2")
        .arg(FontIndexer::familyOrderForm(), QString::number(SearchIndex::kFoldRevision));
}

void LibraryState::groupForStore(const QList<FontRecord>& records, FontIndexStore::RecordSources& sources)
{
    sources.families.clear();
    sources.familiesForm = familiesForm();
    const QList<FontIndexer::FamilyPositions> groups = FontIndexer::groupPositions(records);
    sources.families.reserve(groups.size());
    for (const FontIndexer::FamilyPositions& group : groups)
        sources.families.append({ group, SearchIndex::foldedText(group, records) });
}

LibraryState::Installation LibraryState::prepareInstallation(
    QList<FontRecord> records, const FontIndexStore::RecordSources* stored)
{
    Installation installation;
    bool grouped = false;
    if (stored && !stored->families.isEmpty() && stored->familiesForm == familiesForm()) {
        QList<FontIndexer::FamilyPositions> positions;
        QList<QByteArray> folded;
        positions.reserve(stored->families.size());
        folded.reserve(stored->families.size());
        for (const FontIndexStore::StoredFamily& family : stored->families) {
            positions.append(family.family);
            folded.append(family.searchText);
        }
        // Families that do not describe these records are grouped again below.
        if (std::optional<QList<FontFamily>> families = FontIndexer::familiesAt(positions, records)) {
            installation.families = std::move(*families);
            installation.searchIndex.build(installation.families, folded);
            grouped = true;
        }
    }
    if (!grouped) {
        installation.families = FontIndexer::groupIntoFamilies(records);
        installation.searchIndex.build(installation.families);
    }
    // The lookups are independent of one another: the Adobe Fonts faces are found beside them.
    QFuture<QSet<QString>> findingAdobe = QtConcurrent::run([&records] {
        QSet<QString> ids;
        for (const FontRecord& record : records) {
            if (const auto id = adobeFontsID(record.filePath))
                ids.insert(*id);
        }
        return ids;
    });
    installation.familyByName.reserve(installation.families.size());
    installation.representatives.reserve(installation.families.size());
    for (const FontFamily& family : std::as_const(installation.families)) {
        installation.familyByName.insert(Text::nfc(family.name), family);
        installation.representatives.append(family.representativeFace());
    }
    installation.adobeIDs = findingAdobe.result();
    installation.records = std::move(records);
    return installation;
}

void LibraryState::forgetRewrittenFiles(const QList<FontRecord>& before, const QList<FontRecord>& after)
{
    QHash<QString, FileStamp> read;
    read.reserve(before.size());
    for (const FontRecord& record : before) {
        if (!record.filePath.isEmpty())
            read.insert(record.filePath, record.fileStamp());
    }
    QSet<QString> rewritten;
    for (const FontRecord& record : after) {
        const auto found = read.constFind(record.filePath);
        if (found != read.cend() && *found != record.fileStamp())
            rewritten.insert(record.filePath);
    }
    // The samples and the characters follow the records' versions by themselves; where a name lies in a
    // file is remembered by path alone.
    if (!rewritten.isEmpty())
        PostScriptResolver::shared().forgetFileReads(rewritten);
}

void LibraryState::apply(QList<FontRecord> records)
{
    install(prepareInstallation(std::move(records)));
}

void LibraryState::install(Installation installation)
{
    // The lookups and caches follow the new lists before any observer hears of them: an observer reading
    // a record through the index of the old list would read past the end of a shorter one.
    const bool recordsDiffer = !ObservedValue::same(m_allRecords, installation.records);
    const bool familiesDiffer = !ObservedValue::same(m_families, installation.families);
    if (recordsDiffer && !m_allRecords.isEmpty())
        forgetRewrittenFiles(m_allRecords, installation.records);
    m_hasInstalled = true;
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

void LibraryState::startFingerprintsInBackground(int maxWorkers)
{
    // The vectors are read and computed on utility-priority threads; this task only waits for them.
    buildFingerprints(QPointer<LibraryState>(this), m_fingerprints, maxWorkers);
}

QCoro::Task<> LibraryState::rebuildIndex()
{
    if (!m_store.get())
        co_return;
    QPointer<LibraryState> self(this);
    if (m_rebuildWaits) {
        // A rebuild already waits for the running load: it lists the fonts after this request, so it
        // stands for it.
        while (self && m_isRebuildingIndex)
            co_await qCoro(this, &LibraryState::isRebuildingIndexChanged);
        co_return;
    }
    m_rebuildWaits = true;
    ++m_rebuildsRunning;
    setIsRebuildingIndex(true);
    // Emptied under a running load, the store would be taken for current by that load, which then ends
    // showing records the store no longer holds: the running load ends first, whatever it finds.
    while (self && m_isIndexing)
        co_await qCoro(this, &LibraryState::isIndexingChanged);
    if (!self)
        co_return;
    m_rebuildWaits = false;
    // Nothing of what the files looked like survives a rebuild, which the user asks for when something
    // shows wrong: what was read of the files, the characters and (through the signal) the samples and
    // the open faces.
    PostScriptResolver::shared().forgetFileReads();
    m_characterSets = std::make_shared<FaceCharacterSets>();
    emit rebuildStarted();
    // A failure is dropped: the load that follows compares against the unchanged stored count.
    m_store.get()->replaceAll({});
    co_await load();
    if (!self)
        co_return;
    if (--m_rebuildsRunning == 0)
        setIsRebuildingIndex(false);
}
