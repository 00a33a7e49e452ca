/*
 * Keeps the library's observable state: each setter passes its field, the new value and the
 * field's change signal to ObservedValue::assign. The constructor binds the services and connects
 * the folder library's foldersReturned signal to followReturnedFolders. That handler has the
 * process's PostScript resolver forget what it read of the returned folders' files, then passes
 * the paths on. Store errors become the load error, and dropRecordCaches discards lookups derived
 * from the records.
 */
#include "app/LibraryState.h"

#include "app/FaceCharacterSets.h"
#include "app/ObservedValue.h"
#include "library/FolderLibrary.h"
#include "platform/PostScriptResolver.h"

// Every service but the store and the pools is dereferenced here, so those pointers must not be
// null.
LibraryState::LibraryState(const Services& services)
    : m_store(services.store)
    , m_scheduler(*services.scheduler)
    , m_userInitiatedPool(services.userInitiatedPool)
    , m_utilityPool(services.utilityPool)
    , m_activation(*services.activation)
    , m_folderLibrary(*services.folderLibrary)
    , m_fingerprints(*services.fingerprints)
    , m_notices(*services.notices)
    , m_characterSets(std::make_shared<FaceCharacterSets>())
{
    connect(&m_folderLibrary, &FolderLibrary::foldersReturned, this, &LibraryState::followReturnedFolders);
}

LibraryState::~LibraryState() = default;

void LibraryState::setAdobeIndexedIDs(const QSet<QString>& ids)
{
    ObservedValue::assign(this, m_adobeIndexedIDs, ids, &LibraryState::adobeIndexedIDsChanged);
}

void LibraryState::followReturnedFolders(const QStringList& paths)
{
    // A file read while its disk was away gave no face: what the resolver remembers of that read goes.
    const QHash<QString, QStringList> files = m_folderLibrary.files();
    // The file lists are keyed by folder id, so each folder whose path was returned contributes
    // the list under its id.
    QSet<QString> back;
    for (const WatchedFolder& folder : m_folderLibrary.folders()) {
        if (paths.contains(folder.path)) {
            for (const QString& file : files.value(folder.id))
                back.insert(file);
        }
    }
    PostScriptResolver::shared().forgetFileReads(back);
    // Emitted after the resolver forgot those reads, so an observer that reads a face again does
    // not get the remembered result.
    emit foldersReturned(paths);
}

void LibraryState::setIsIndexing(bool indexing)
{
    // Before its observers hear of the end: one of them may ask whether the library was read.
    if (m_isIndexing && !indexing)
        m_hasEndedLoad = true;
    // Only a change from indexing to not indexing sets m_hasEndedLoad, and nothing here clears it
    // again.
    ObservedValue::assign(this, m_isIndexing, indexing, &LibraryState::isIndexingChanged);
}

void LibraryState::setIsBuildingIndex(bool building)
{
    ObservedValue::assign(this, m_isBuildingIndex, building, &LibraryState::isBuildingIndexChanged);
}

void LibraryState::setIsRebuildingIndex(bool rebuilding)
{
    ObservedValue::assign(this, m_isRebuildingIndex, rebuilding, &LibraryState::isRebuildingIndexChanged);
}

void LibraryState::setIndexProgress(double progress)
{
    ObservedValue::assign(this, m_indexProgress, progress, &LibraryState::indexProgressChanged);
}

void LibraryState::setIndexMessage(const QString& message)
{
    ObservedValue::assign(this, m_indexMessage, message, &LibraryState::indexMessageChanged);
}

void LibraryState::setLoadError(const std::optional<QString>& error)
{
    ObservedValue::assign(this, m_loadError, error, &LibraryState::loadErrorChanged);
}

void LibraryState::setStoreError(const FontIndexStore::StoreError& error)
{
    // The store's description comes first, then the note that favourites, collections and tags
    // cannot be saved.
    setLoadError(tr("%1\nLes favoris, collections, tags et collections intelligentes ne pourront pas être "
                    "enregistrés.")
                     .arg(error.description()));
}

void LibraryState::dropRecordCaches()
{
    m_countsCache.reset();
    m_languageCountsCache.reset();
    m_recordIndex.reset();
    // The revision goes up even when the caches were already empty, so a result kept with an older
    // revision counts as stale.
    ++m_recordsRevision;
}
