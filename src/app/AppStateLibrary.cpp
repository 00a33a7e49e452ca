// Favourites, recents and collections: each operation writes the index store first, changes the observed
// list only when the write succeeded (else the notice shows the store's error), and tells the
// visible-family computation that its input changed.
#include "app/AppState.h"

#include "app/LibraryState.h"

#include "core/FontIndexStore.h"
#include "platform/Text.h"

namespace {

// The element of the set canonically equal to the text, when there is one.
std::optional<QString> findText(const QSet<QString>& set, const QString& text)
{
    // An exact match is checked first. Otherwise a linear scan returns the set's own spelling, so
    // a composed "é" passed in finds a decomposed one stored, and removal uses the stored form.
    if (set.contains(text))
        return text;
    for (const QString& element : set) {
        if (Text::canonicallyEqual(element, text))
            return element;
    }
    return std::nullopt;
}

} // namespace

// Returns true when the write failed and the notice was set. Callers return at once, so memory
// never moves ahead of the store.
bool AppState::reportFailedWrite(const std::optional<FontIndexStore::StoreError>& error)
{
    if (!error)
        return false;
    setNotice(Notice { tr("Modification non enregistrée : %1").arg(error->description()), true });
    return true;
}

FontIndexStore* AppState::writableStore()
{
    if (!m_store)
        setNotice(Notice { tr("Modification non enregistrée : l'index n'a pas pu être ouvert."), true });
    return m_store.get();
}

// An existing favourite is unset under its stored spelling, and an absent one is set under the
// name given. Memory changes only after the store accepts, and the NFC key set is rebuilt from the
// result.
void AppState::toggleFavorite(QString family)
{
    FontIndexStore* indexStore = writableStore();
    if (!indexStore)
        return;
    const std::optional<QString> present = findText(m_favorites, family);
    if (reportFailedWrite(indexStore->setFavorite(present.value_or(family), !present)))
        return;
    if (present)
        m_favorites.remove(*present);
    else
        m_favorites.insert(family);
    m_favoriteKeys = Text::nfcSet(m_favorites);
    emit favoritesChanged();
    // The number of favourites is part of the cache key, but a swap of one family for another is not.
    dropVisibleCache();
}

void AppState::noteUsed(QString family)
{
    FontIndexStore* indexStore = store();
    if (!indexStore || reportFailedWrite(indexStore->noteRecent(family)))
        return;
    // A failed reload is shown, yet the visible cache is dropped all the same, since the recent
    // write itself succeeded.
    reportFailedWrite(refreshRecents());
    dropVisibleCache();
}

// Without a store there is nothing to read and no error. On a read error the shown list is left as
// it was.
std::optional<FontIndexStore::StoreError> AppState::refreshRecents()
{
    const FontIndexStore* indexStore = store();
    if (!indexStore)
        return std::nullopt;
    FontIndexStore::ReadError error;
    const QStringList recents = indexStore->recents(kRecentsLimit, &error);
    if (!error)
        setRecents(recents);
    return error;
}

std::optional<FontIndexStore::StoreError> AppState::refreshCollections()
{
    const FontIndexStore* indexStore = store();
    if (!indexStore)
        return std::nullopt;
    FontIndexStore::ReadError error;
    QList<Collection> collections;
    for (const FontIndexStore::CollectionRow& row : indexStore->collections(&error))
        collections.append({ row.id, row.name });
    if (!error)
        setCollections(collections);
    return error;
}

void AppState::createCollection(QString name)
{
    FontIndexStore* indexStore = writableStore();
    if (!indexStore)
        return;
    FontIndexStore::ReadError error;
    const QString id = indexStore->createCollection(name, &error);
    if (reportFailedWrite(error))
        return;
    reportFailedWrite(refreshCollections());
    // The new collection starts with an empty member set cached under its NFC id, so it reads as
    // present but empty.
    m_collectionCache.insert(Text::nfc(id), {});
    emit collectionCacheChanged();
}

void AppState::deleteCollection(QString id)
{
    FontIndexStore* indexStore = writableStore();
    if (!indexStore || reportFailedWrite(indexStore->deleteCollection(id)))
        return;
    reportFailedWrite(refreshCollections());
    // The signal goes out only when an entry was actually removed.
    if (m_collectionCache.remove(Text::nfc(id)))
        emit collectionCacheChanged();
    // A shown collection that goes changes the selection, and so the cache key.
    leaveSelection(SidebarSelection::Kind::collection, id);
}

void AppState::renameCollection(QString id, QString name)
{
    FontIndexStore* indexStore = writableStore();
    if (!indexStore || reportFailedWrite(indexStore->renameCollection(id, name)))
        return;
    // The member cache is keyed by id, so a rename touches only the collection list.
    reportFailedWrite(refreshCollections());
}

void AppState::addToCollection(QString id, QStringList families)
{
    FontIndexStore* indexStore = writableStore();
    if (!indexStore || reportFailedWrite(indexStore->addToCollection(id, families)))
        return;
    const QString key = Text::nfc(id);
    // A collection not yet cached counts as a change, since the subscript below creates its entry;
    // otherwise any family new to it does. Adding "A" and "B" where only "A" is present sets it
    // through "B". The revision bump and the cache drop happen even with no change.
    bool changed = !m_collectionCache.contains(key);
    QSet<QString>& members = m_collectionCache[key];
    for (const QString& family : families) {
        const QString member = Text::nfc(family);
        changed |= !members.contains(member);
        members.insert(member);
    }
    if (changed)
        emit collectionCacheChanged();
    ++m_collectionsRevision;
    dropVisibleCache();
}

QStringList AppState::collectionFontPaths(const QString& id) const
{
    // Members are normalised again and compared with each face's NFC family. Faces with no file
    // path are left out, and an empty or unknown collection returns before the records are
    // scanned.
    const QSet<QString> members = Text::nfcSet(m_collectionCache.value(Text::nfc(id)));
    QStringList paths;
    if (members.isEmpty())
        return paths;
    for (const FontRecord& face : library().allRecords()) {
        if (!face.filePath.isEmpty() && members.contains(Text::nfc(face.family)))
            paths.append(face.filePath);
    }
    return paths;
}

void AppState::leaveSelection(SidebarSelection::Kind kind, const QString& key)
{
    if (m_sidebarSelection.kind() == kind && Text::canonicallyEqual(m_sidebarSelection.key(), key))
        setSidebarSelection(SidebarSelection::all());
}

std::optional<FontIndexStore::StoreError> AppState::readUserLists()
{
    // Each list that cannot be read keeps what is shown: shown empty, the edits made over it would look
    // saved. The others are read all the same.
    std::optional<FontIndexStore::StoreError> failure;
    // keep records only the first error and answers whether this read succeeded. std::exchange
    // hands it the error and resets the variable before the next read.
    const auto keep = [&failure](const FontIndexStore::ReadError& error) {
        if (error && !failure)
            failure = error;
        return !error;
    };
    FontIndexStore::ReadError error;
    // m_store is used without a check, so it must be open when this runs.
    const QSet<QString> favorites = m_store->favorites(&error);
    if (keep(std::exchange(error, std::nullopt)))
        setFavorites(favorites);
    const QList<FontIndexStore::CollectionRow> collectionRows = m_store->collections(&error);
    // Member reads share one error, so a single failing collection leaves the whole collection
    // list and cache as they were.
    if (keep(std::exchange(error, std::nullopt))) {
        CollectionMembers members;
        for (const FontIndexStore::CollectionRow& row : collectionRows)
            members.insert(Text::nfc(row.id), m_store->collectionMembers(row.id, &error));
        if (keep(std::exchange(error, std::nullopt))) {
            QList<Collection> collections;
            for (const FontIndexStore::CollectionRow& row : collectionRows)
                collections.append({ row.id, row.name });
            setCollections(collections);
            // Entries are inserted over the existing cache, which is not cleared first.
            for (auto it = members.cbegin(); it != members.cend(); ++it)
                m_collectionCache.insert(it.key(), it.value());
            if (!members.isEmpty())
                emit collectionCacheChanged();
        }
    }
    keep(refreshRecents());
    keep(reloadTags());
    keep(reloadSmartCollections());
    return failure;
}
