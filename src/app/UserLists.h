#pragma once

#include "app/Filters.h"
#include "app/SmartCollection.h"
#include "core/FontIndexStore.h"
#include "platform/Text.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class LibraryState;
class Notices;

// The user's own lists, as last read from the index store: favourites, recents, collections, tags and
// smart collections. Every edit writes the store first and changes the observed list only when the write
// succeeded (else the notice shows the store's error); each list's revision counts its changes of
// membership, which is what the visible families follow.
//
// Observation as the state's: `collections` has no equality and notifies at every assignment; editing an
// observed container in place emits its signal once per edit.
class UserLists : public QObject {
    Q_OBJECT

    Q_PROPERTY(QSet<QString> favorites READ favorites NOTIFY favoritesChanged)
    Q_PROPERTY(QList<UserLists::Collection> collections READ collections NOTIFY collectionsChanged)
    Q_PROPERTY(UserLists::CollectionMembers collectionCache READ collectionCache NOTIFY collectionCacheChanged)
    Q_PROPERTY(QStringList recents READ recents NOTIFY recentsChanged)
    Q_PROPERTY(UserLists::TagMap tagsByFamily READ tagsByFamily NOTIFY tagsByFamilyChanged)
    Q_PROPERTY(QList<SmartCollection> smartCollections READ smartCollections NOTIFY smartCollectionsChanged)

public:
    // A user collection as the sidebar lists it. Deliberately without equality: every assignment of
    // `collections` notifies.
    struct Collection {
        QString id;
        QString name;
    };

    using CollectionMembers = QHash<QString, QSet<QString>>; // collection id (NFC) → family names
    using TagMap = QHash<QString, QSet<QString>>; // family name → tags

    struct TagCount {
        QString name;
        qint64 count = 0; // families carrying the tag
        bool operator==(const TagCount& other) const = default;
    };

    // The store is null when it could not be opened: the lists are empty then, and an edit says it was
    // not saved.
    UserLists(FontIndexStore* store, Notices& notices, const LibraryState& library);

    const QSet<QString>& favorites() const { return m_favorites; }
    // Membership by canonical equivalence: the lists keep names as they were given, in any form.
    bool isFavorite(const QString& family) const { return m_favoriteKeys.contains(Text::nfc(family)); }
    const QList<Collection>& collections() const { return m_collections; }
    const CollectionMembers& collectionCache() const { return m_collectionCache; }
    const QStringList& recents() const { return m_recents; }
    const TagMap& tagsByFamily() const { return m_tagsByFamily; }
    const QList<SmartCollection>& smartCollections() const { return m_smartCollections; }
    // Whether the lists are the store's: not while the session's first load has not read them yet, when
    // an empty list would be a zero that no store gave. Changes with listsRead or the library's
    // isIndexingChanged.
    bool areKnown() const;

    // Favourites and recents. The recent list keeps the 40 most recent families.
    static constexpr int kRecentsLimit = 40;
    void toggleFavorite(QString family);
    // Called after a successful apply; re-reads the recent list from the store.
    void noteUsed(QString family);

    // Collections. Names are stored as given (the sidebar trims them); two collections may share a name.
    void createCollection(QString name);
    void deleteCollection(QString id);
    void renameCollection(QString id, QString name);
    void addToCollection(QString id, QStringList families);
    // The file of every face of the member families, in record order; a collection file appears once
    // per face it holds.
    QStringList collectionFontPaths(const QString& id) const;

    // Tags. A written tag is trimmed and composed (NFC), each pair of spaces becomes one (one pass) and it
    // keeps at most 40 characters; a tag that trims to nothing changes nothing.
    static QString normalizedTag(const QString& tag);
    // Sorted by name in the localized standard order.
    QList<TagCount> allTags() const;
    QStringList tags(const QString& family) const;
    void setTag(QString tag, QStringList families, bool add);
    // Renaming onto an existing tag merges the two; tagRenamed tells the choices that name it.
    void renameTag(QString oldTag, QString newTag);
    void deleteTag(QString tag);

    // Smart collections.
    // Stores the filters as a new smart collection under the trimmed name; its id once it was written.
    std::optional<QString> saveSmartCollection(QString name, Filters filters);
    // Stores the filters as the collection's own; true only when they were written. A stale id, no store
    // or a refused write change nothing, answer false and say so in the notice.
    bool updateSmartCollection(QString id, Filters filters);
    void renameSmartCollection(QString id, QString name);
    void deleteSmartCollection(QString id);

    // For the parts above.
    // The store for an edit; without one (it could not be opened) the edit is said not to be saved.
    FontIndexStore* writableStore();
    // Reads every user list that reads from the store; the first error of those that do
    // not. Each list that cannot be read keeps what is shown.
    std::optional<FontIndexStore::StoreError> readUserLists();
    // Stand for the lists in the visible families' signature: raised at every change of membership, even
    // one that leaves a list's size as it was (a family swapped for another, recents reordered).
    qint64 favoritesRevision() const { return m_favoritesRevision; }
    qint64 recentsRevision() const { return m_recentsRevision; }
    qint64 collectionsRevision() const { return m_collectionsRevision; }
    qint64 tagsRevision() const { return m_tagsRevision; }
    qint64 smartRevision() const { return m_smartRevision; }

signals:
    void favoritesChanged();
    void collectionsChanged();
    void collectionCacheChanged();
    void recentsChanged();
    void tagsByFamilyChanged();
    void smartCollectionsChanged();
    // An edit took away or renamed what the user's choices may name (the sidebar selection, the tag
    // filter): emitted once the lists hold the change.
    void collectionDeleted(const QString& id);
    void tagRenamed(const QString& oldTag, const QString& newTag);
    void tagDeleted(const QString& tag);
    void smartCollectionDeleted(const QString& id);
    // The first read of the lists has ended, each list read or kept as it was.
    void listsRead();

private:
    // Tests read the revision counters and reload through it.
    friend struct AppStateLibraryTestAccess;

    // The name the sidebar shows for a collection, for the notices; the id of one it does not list.
    QString collectionName(const QString& id) const;
    // The name the sidebar shows for a smart collection; the id of one it does not list.
    QString smartCollectionName(const QString& id) const;

    // A read that fails keeps what is shown and answers the store's error.
    std::optional<FontIndexStore::StoreError> reloadTags();
    std::optional<FontIndexStore::StoreError> reloadSmartCollections();
    std::optional<FontIndexStore::StoreError> refreshCollections();
    std::optional<FontIndexStore::StoreError> refreshRecents();

    void setFavorites(const QSet<QString>& favorites);
    // Notifies at every assignment: collections have no equality.
    void setCollections(const QList<Collection>& collections);
    void setRecents(const QStringList& recents);
    void setTagsByFamily(const TagMap& tags);
    void setSmartCollections(const QList<SmartCollection>& collections);

    FontIndexStore* m_store;
    Notices& m_notices;
    const LibraryState& m_library;
    QSet<QString> m_favorites;
    QSet<QString> m_favoriteKeys; // the favourites' NFC forms
    QList<Collection> m_collections;
    CollectionMembers m_collectionCache;
    QStringList m_recents;
    TagMap m_tagsByFamily;
    QList<SmartCollection> m_smartCollections;
    qint64 m_favoritesRevision = 0;
    qint64 m_recentsRevision = 0;
    qint64 m_tagsRevision = 0;
    qint64 m_smartRevision = 0;
    qint64 m_collectionsRevision = 0;
    bool m_hasRead = false;
};
