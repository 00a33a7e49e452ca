// Favourites, recents and collections: each operation writes the index store first and changes the
// observed list only when the write succeeded (else the notice shows the store's error).
#include "app/UserLists.h"

#include "app/LibraryState.h"
#include "app/Notices.h"
#include "app/ObservedValue.h"
#include "core/FontIndexStore.h"
#include "platform/Text.h"

#include <utility>

namespace {

// The element of the set canonically equal to the text, when there is one.
std::optional<QString> findText(const QSet<QString>& set, const QString& text)
{
    // The exact-match path comes first; the scan returns the stored spelling, so a later removal
    // hits the element the set actually holds.
    if (set.contains(text))
        return text;
    for (const QString& element : set) {
        if (Text::canonicallyEqual(element, text))
            return element;
    }
    return std::nullopt;
}

} // namespace

UserLists::UserLists(FontIndexStore* store, Notices& notices, const LibraryState& library)
    : m_store(store)
    , m_notices(notices)
    , m_library(library)
{
}

FontIndexStore* UserLists::writableStore()
{
    // Without a store, the notice explains why nothing is saved and callers stop on the null
    // result.
    if (!m_store)
        m_notices.setNotice(
            Notices::Notice { tr("Modification non enregistrée : l'index n'a pas pu être ouvert."), true });
    return m_store;
}

std::optional<FontIndexStore::StoreError> UserLists::readUserLists()
{
    // Each list that cannot be read keeps what is shown: shown empty, the edits made over it would look
    // saved. The others are read all the same.
    FontIndexStore& store = *m_store;
    std::optional<FontIndexStore::StoreError> failure;
    // Remembers only the first error and returns whether this read succeeded.
    const auto keep = [&failure](const FontIndexStore::ReadError& error) {
        if (error && !failure)
            failure = error;
        return !error;
    };
    FontIndexStore::ReadError error;
    const QSet<QString> favorites = store.favorites(&error);
    // The same error variable is reused, so it is reset before each read to keep an earlier
    // failure from marking a later read as failed.
    if (keep(std::exchange(error, std::nullopt)))
        setFavorites(favorites);
    const QList<FontIndexStore::CollectionRow> collectionRows = store.collections(&error);
    if (keep(std::exchange(error, std::nullopt))) {
        CollectionMembers members;
        // The members of every collection are read before anything is applied, so a failed read
        // leaves both the shown collections and the cache as they were.
        for (const FontIndexStore::CollectionRow& row : collectionRows)
            members.insert(Text::nfc(row.id), store.collectionMembers(row.id, &error));
        if (keep(std::exchange(error, std::nullopt))) {
            QList<Collection> collections;
            for (const FontIndexStore::CollectionRow& row : collectionRows)
                collections.append({ row.id, row.name });
            setCollections(collections);
            // Entries are inserted over existing ones; the cache is not cleared first.
            for (auto it = members.cbegin(); it != members.cend(); ++it)
                m_collectionCache.insert(it.key(), it.value());
            if (!members.isEmpty())
                emit collectionCacheChanged();
        }
    }
    keep(refreshRecents());
    keep(reloadTags());
    keep(reloadSmartCollections());
    // listsRead is emitted once, on the first call, even when some lists failed to read.
    if (!std::exchange(m_hasRead, true))
        emit listsRead();
    return failure;
}

bool UserLists::areKnown() const
{
    // Lists count as known once read, or whenever the library is not indexing.
    return m_hasRead || !m_library.isIndexing();
}

void UserLists::toggleFavorite(QString family)
{
    FontIndexStore* indexStore = writableStore();
    if (!indexStore)
        return;
    // A canonical lookup, so a differently normalized spelling toggles the existing entry instead
    // of adding a second one.
    const std::optional<QString> present = findText(m_favorites, family);
    // The star shows what the store holds: a write that failed leaves it as it was, and says so.
    const QString notSaved = present ? tr("« %1 » n'a pas pu être retiré des favoris.").arg(*present)
                                     : tr("« %1 » n'a pas pu être ajouté aux favoris.").arg(family);
    if (m_notices.reportFailedWrite(notSaved, indexStore->setFavorite(present.value_or(family), !present)))
        return;
    if (present)
        m_favorites.remove(*present);
    else
        m_favorites.insert(family);
    // The keys are rebuilt and the revision bumped so observers comparing revisions see the
    // change.
    m_favoriteKeys = Text::nfcSet(m_favorites);
    ++m_favoritesRevision;
    emit favoritesChanged();
}

void UserLists::noteUsed(QString family)
{
    FontIndexStore* indexStore = m_store;
    // Marking a family as used without a store is silent: it goes through m_store, not
    // writableStore, so no notice appears.
    if (!indexStore || m_notices.reportFailedWrite(indexStore->noteRecent(family)))
        return;
    // The list is reread from the store, so its order and kRecentsLimit come from there.
    m_notices.reportFailedWrite(refreshRecents());
}

std::optional<FontIndexStore::StoreError> UserLists::refreshRecents()
{
    const FontIndexStore* indexStore = m_store;
    if (!indexStore)
        return std::nullopt;
    FontIndexStore::ReadError error;
    const QStringList recents = indexStore->recents(kRecentsLimit, &error);
    // A failed read keeps the shown list.
    if (!error)
        setRecents(recents);
    return error;
}

std::optional<FontIndexStore::StoreError> UserLists::refreshCollections()
{
    const FontIndexStore* indexStore = m_store;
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

void UserLists::createCollection(QString name)
{
    FontIndexStore* indexStore = writableStore();
    if (!indexStore)
        return;
    FontIndexStore::ReadError error;
    const QString id = indexStore->createCollection(name, &error);
    if (m_notices.reportFailedWrite(tr("La collection « %1 » n'a pas pu être créée.").arg(name), error))
        return;
    m_notices.reportFailedWrite(refreshCollections());
    // A new collection gets an empty cache entry under its NFC id.
    m_collectionCache.insert(Text::nfc(id), {});
    emit collectionCacheChanged();
}

void UserLists::deleteCollection(QString id)
{
    FontIndexStore* indexStore = writableStore();
    if (!indexStore
        || m_notices.reportFailedWrite(tr("La collection « %1 » n'a pas pu être supprimée.").arg(collectionName(id)),
            indexStore->deleteCollection(id)))
        return;
    m_notices.reportFailedWrite(refreshCollections());
    if (m_collectionCache.remove(Text::nfc(id)))
        emit collectionCacheChanged();
    emit collectionDeleted(id);
}

void UserLists::renameCollection(QString id, QString name)
{
    FontIndexStore* indexStore = writableStore();
    if (!indexStore
        || m_notices.reportFailedWrite(tr("La collection « %1 » n'a pas pu être renommée.").arg(collectionName(id)),
            indexStore->renameCollection(id, name)))
        return;
    m_notices.reportFailedWrite(refreshCollections());
}

void UserLists::addToCollection(QString id, QStringList families)
{
    FontIndexStore* indexStore = writableStore();
    if (!indexStore
        || m_notices.reportFailedWrite(
            tr("%n familles n'ont pas pu être ajoutées à la collection « %1 ».", nullptr, int(families.size()))
                .arg(collectionName(id)),
            indexStore->addToCollection(id, families)))
        return;
    const QString key = Text::nfc(id);
    // A key not yet in the cache counts as a change even when `families` is empty.
    bool changed = !m_collectionCache.contains(key);
    QSet<QString>& members = m_collectionCache[key];
    for (const QString& family : families) {
        const QString member = Text::nfc(family);
        changed |= !members.contains(member);
        members.insert(member);
    }
    if (changed)
        emit collectionCacheChanged();
    // Bumped after every successful add, even when the cache did not change.
    ++m_collectionsRevision;
}

QString UserLists::collectionName(const QString& id) const
{
    for (const Collection& collection : m_collections) {
        if (Text::canonicallyEqual(collection.id, id))
            return collection.name;
    }
    return id;
}

QStringList UserLists::collectionFontPaths(const QString& id) const
{
    // Each face with a path whose NFC family is a member contributes its path, so a family with
    // several faces yields several paths.
    const QSet<QString> members = Text::nfcSet(m_collectionCache.value(Text::nfc(id)));
    QStringList paths;
    if (members.isEmpty())
        return paths;
    for (const FontRecord& face : m_library.allRecords()) {
        if (!face.filePath.isEmpty() && members.contains(Text::nfc(face.family)))
            paths.append(face.filePath);
    }
    return paths;
}

void UserLists::setFavorites(const QSet<QString>& favorites)
{
    m_favoriteKeys = Text::nfcSet(favorites);
    // The comparison runs before the assignment, so the revision moves only when the set differs;
    // the keys are rebuilt every time.
    if (!ObservedValue::same(m_favorites, favorites))
        ++m_favoritesRevision;
    ObservedValue::assign(this, m_favorites, favorites, &UserLists::favoritesChanged);
}

void UserLists::setCollections(const QList<Collection>& collections)
{
    m_collections = collections;
    // Unlike the other setters, this always emits, even when the list is unchanged.
    emit collectionsChanged();
}

void UserLists::setRecents(const QStringList& recents)
{
    if (!ObservedValue::same(m_recents, recents))
        ++m_recentsRevision;
    ObservedValue::assign(this, m_recents, recents, &UserLists::recentsChanged);
}

void UserLists::setTagsByFamily(const TagMap& tags)
{
    ObservedValue::assign(this, m_tagsByFamily, tags, &UserLists::tagsByFamilyChanged);
}

void UserLists::setSmartCollections(const QList<SmartCollection>& collections)
{
    ObservedValue::assign(this, m_smartCollections, collections, &UserLists::smartCollectionsChanged);
}
