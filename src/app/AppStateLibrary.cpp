// Favourites, recents and collections: each operation keeps the observed list in step with the index
// store and tells the visible-family computation that its input changed.
#include "app/AppState.h"

#include "core/FontIndexStore.h"
#include "platform/Text.h"

namespace {

// The element of the set canonically equal to the text, when there is one.
std::optional<QString> findText(const QSet<QString>& set, const QString& text)
{
    if (set.contains(text))
        return text;
    for (const QString& element : set) {
        if (Text::canonicallyEqual(element, text))
            return element;
    }
    return std::nullopt;
}

} // namespace

void AppState::toggleFavorite(QString family)
{
    const std::optional<QString> present = findText(m_favorites, family);
    if (present)
        m_favorites.remove(*present);
    else
        m_favorites.insert(family);
    m_favoriteKeys = Text::nfcSet(m_favorites);
    emit favoritesChanged();
    if (FontIndexStore* indexStore = store())
        indexStore->setFavorite(present.value_or(family), !present);
    // The number of favourites is part of the cache key, but a swap of one family for another is not.
    dropVisibleCache();
}

void AppState::noteUsed(QString family)
{
    if (FontIndexStore* indexStore = store())
        indexStore->noteRecent(family);
    refreshRecents();
    dropVisibleCache();
}

void AppState::refreshRecents()
{
    const FontIndexStore* indexStore = store();
    setRecents(indexStore ? indexStore->recents(kRecentsLimit) : QStringList());
}

void AppState::refreshCollections()
{
    QList<Collection> collections;
    if (const FontIndexStore* indexStore = store()) {
        for (const FontIndexStore::CollectionRow& row : indexStore->collections())
            collections.append({ row.id, row.name });
    }
    setCollections(collections);
}

void AppState::createCollection(QString name)
{
    FontIndexStore* indexStore = store();
    if (!indexStore)
        return;
    const QString id = indexStore->createCollection(name);
    refreshCollections();
    m_collectionCache.insert(Text::nfc(id), {});
    emit collectionCacheChanged();
}

void AppState::deleteCollection(QString id)
{
    if (FontIndexStore* indexStore = store())
        indexStore->deleteCollection(id);
    refreshCollections();
    if (m_collectionCache.remove(Text::nfc(id)))
        emit collectionCacheChanged();
    // A shown collection that goes changes the selection, and so the cache key.
    leaveSelection(SidebarSelection::Kind::collection, id);
}

void AppState::renameCollection(QString id, QString name)
{
    if (FontIndexStore* indexStore = store())
        indexStore->renameCollection(id, name);
    refreshCollections();
}

void AppState::addToCollection(QString id, QStringList families)
{
    if (FontIndexStore* indexStore = store())
        indexStore->addToCollection(id, families);
    const QString key = Text::nfc(id);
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
    const QSet<QString> members = Text::nfcSet(m_collectionCache.value(Text::nfc(id)));
    QStringList paths;
    if (members.isEmpty())
        return paths;
    for (const FontRecord& face : m_allRecords) {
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
