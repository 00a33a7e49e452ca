#pragma once

#include "core/FontRecord.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

struct sqlite3;

// The program's only database, "index.sqlite" in the data folder: the face records of the last index
// build, the glyph-shape fingerprints, a little metadata and the user's lists (favourites, recents,
// collections, tags, smart collections), all keyed by names stored exactly as given.
//
// One instance lives for the whole process and is shared by the main thread and background tasks.
// Every operation holds m_mutex for all of its statements, so the statements of two callers never
// interleave (a records save from a background task and a list edit from the main thread run one after
// the other). Opening and indexedCount() run without it: the connection is opened in SQLite's
// serialised (full-mutex) mode, which makes those two direct calls safe beside a running operation.
//
// Only opening and saving face records report failure; every other read answers an empty result on
// failure and every other write fails silently, as their callers have nothing better to do.
class FontIndexStore {
    Q_DECLARE_TR_FUNCTIONS(FontIndexStore)

public:
    class StoreError {
    public:
        enum class Kind { open, prepare, step };

        Kind kind = Kind::open;
        QString message; // SQLite's own text

        // The French lead-in of the kind, localized, followed by SQLite's message.
        QString description() const;
        bool operator==(const StoreError& other) const = default;
    };

    struct CollectionRow {
        QString id;
        QString name;
        bool operator==(const CollectionRow& other) const = default;
    };

    struct SmartCollectionRow {
        QString id;
        QString name;
        QByteArray filters; // UTF-8 JSON text of the saved filters, decoded by the caller
        bool operator==(const SmartCollectionRow& other) const = default;
    };

    using FingerprintMap = QHash<QString, QList<float>>;

    // "index.sqlite" in the data folder (which is created on the way).
    static QString defaultURL();

    // Opens or creates the database and brings its schema up to date. Nothing (and the error, when
    // asked for) when the file cannot be opened.
    static std::unique_ptr<FontIndexStore> open(const QString& path, StoreError* error = nullptr);

    ~FontIndexStore();
    FontIndexStore(const FontIndexStore&) = delete;
    FontIndexStore& operator=(const FontIndexStore&) = delete;

    // Replaces every face record in one transaction; on failure the previous records stay. The "count"
    // metadata becomes recordedCount when given (the number of faces the build started from, so that
    // an unchanged system still matches it when some faces could not be read), else records.size().
    std::optional<StoreError> replaceAll(
        const QList<FontRecord>& records, std::optional<qint64> recordedCount = std::nullopt);
    // Every stored record, in the order replaceAll wrote them.
    QList<FontRecord> loadAll() const;
    // The "count" of the last replaceAll; 0 when absent or unreadable.
    qint64 indexedCount() const;

    // Rows whose blob is empty or not a whole number of floats are left out.
    FingerprintMap loadFingerprints() const;
    // Adds or replaces one row per entry; other rows stay.
    void saveFingerprints(const FingerprintMap& vectors);
    // Fingerprints drawn by different engines cannot be compared, so the table holds one engine's only:
    // when the engine recorded in the metadata is another one, or none, every fingerprint row is deleted
    // and this engine is recorded. The rows go with the record in one transaction, or neither changes.
    void keepFingerprintsOf(const QString& engine);

    QSet<QString> favorites() const;
    void setFavorite(const QString& family, bool on);

    // A family used again moves to the front; the table is never pruned.
    void noteRecent(const QString& family);
    // Newest first, at most limit of them.
    QStringList recents(int limit) const;

    // In creation order.
    QList<CollectionRow> collections() const;
    // The new collection's id (an upper-case UUID), answered even when the insert failed.
    QString createCollection(const QString& name);
    void renameCollection(const QString& id, const QString& name);
    void deleteCollection(const QString& id);
    void addToCollection(const QString& id, const QStringList& families);
    QSet<QString> collectionMembers(const QString& id) const;

    // Family → its tags.
    QHash<QString, QSet<QString>> tags() const;
    void setTag(const QString& tag, const QStringList& families, bool add);
    // Merges into newTag when some families already carry it. Equal names change nothing.
    void renameTag(const QString& oldTag, const QString& newTag);
    void deleteTag(const QString& tag);

    // In order of first save.
    QList<SmartCollectionRow> smartCollections() const;
    // Adds, or replaces the name and filters of a known id while keeping its place. Bytes that are not
    // valid UTF-8 are stored with U+FFFD in place of each bad sequence. False when the row was not written.
    bool saveSmartCollection(const QString& id, const QString& name, const QByteArray& filters);
    void deleteSmartCollection(const QString& id);

private:
    // Tests reach the connection to plant rows, triggers and refusals that the store never writes itself.
    friend struct FontIndexStoreTestAccess;

    FontIndexStore() = default;

    void migrate();
    std::optional<QString> meta(const char* key) const;
    void setMeta(const char* key, const QString& value);
    QStringList simpleList(const char* sql) const;
    // True when the statement ran to its end.
    bool bindRun(const char* sql, const QStringList& texts, const QList<double>& reals = {});
    // COMMIT, and ROLLBACK when the commit failed inside an open transaction, so a failed commit never
    // leaves the connection in a transaction that would swallow every later write.
    bool commit();
    QString lastMessage() const;
    static double now();

    sqlite3* m_db = nullptr;
    mutable std::mutex m_mutex;
};
