#pragma once

#include "core/FontFamily.h"
#include "core/FontRecord.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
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
// Every write answers the store's error, nothing on success, and changes nothing when it fails (the
// statements of one write run in one transaction). Reads take an optional place for their error: a read
// that fails answers an empty result, and the caller that must not show it as empty asks for the error.
// The connection waits up to 5 s for a write lock another process holds (a backup tool, the sqlite3
// shell) before it reports the store as busy.
class FontIndexStore {
    Q_DECLARE_TR_FUNCTIONS(FontIndexStore)

public:
    class StoreError {
    public:
        // `read`: a statement that reads fails; `step`: one that writes.
        enum class Kind { open, prepare, step, read };

        // Why a write failed, where the user can do something about it.
        // `noSpace`: the disk is full (nothing is wrong with the index, which keeps what it held).
        // `savesNothing`: the store is a copy in memory of an index it cannot write (its folder read-only,
        // or full at opening); the message then names the folder.
        enum class Cause { other, noSpace, savesNothing };

        Kind kind = Kind::open;
        QString message; // SQLite's own text
        Cause cause = Cause::other;

        // The French lead-in of the kind, localized, followed by reason(); for a write refused for a cause
        // the user can act on, what it is, in words.
        QString description() const;
        // What went wrong without the lead-in, for a sentence that says itself what was being done: the
        // cause in words when there is one, else SQLite's message.
        QString reason() const;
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

    // A font file as it was when something was read from it.
    struct FileIdentity {
        QString path;
        qint64 size = 0;
        double mtime = 0;
        bool operator==(const FileIdentity& other) const = default;

        // The file at the path as it is now, links followed; nothing when it is not there or is no
        // regular file. The one formula for the times records and markers are compared by.
        static std::optional<FileIdentity> of(const QString& path);
    };
    // Faces whose fingerprint cannot be made (no Latin letters to draw, say), by PostScript name, with the
    // file they were tried on: a build does not try them again while that file is unchanged.
    using FingerprintMisses = QHash<QString, FileIdentity>;

    // One family of the records as the program grouped them, with its search text as the search compares
    // it (folded), so that a start shows the families without grouping, sorting and folding every face.
    struct StoredFamily {
        FontIndexer::FamilyPositions family;
        QByteArray searchText;
        bool operator==(const StoredFamily& other) const = default;
    };

    // What the records of the last save were made from, kept beside them so that a start can tell without
    // reading every font whether they are still current, and draw every face at once.
    struct RecordSources {
        // The FreeType face index of each record's face in its file (collection member, named instance),
        // by PostScript name as the records give it; a record without one is found in its file later.
        QHash<QString, qint64> faceIndices;
        // What the system offered when the records were made; empty when unknown, which matches nothing.
        QByteArray stamp;
        // The revision of the extraction that made the records; 0 when unknown.
        int revision = 0;
        // The records' families in the order they are shown; none from an index saved without them. The
        // form names what that order and the folded texts depend on (the language they were sorted for,
        // the folding): a start under another form groups the records again.
        QList<StoredFamily> families;
        QString familiesForm;
        bool operator==(const RecordSources& other) const = default;
    };

    // "index.sqlite" in the data folder (which is created on the way).
    static QString defaultURL();

    // How a file fared at opening. `taken`: another program holds it (a backup tool writing, the sqlite3
    // shell), the machine is short of memory, or the system refused a read or an opening; nothing is wrong
    // with the file, which is left as it is. `full`: the disk has no room for what even a reading writes
    // (the journal's shared-memory file); the file is read as it lies and nothing is written to it.
    // `unwritable`: it reads whole but cannot be written (its mode, its owner). `damaged`: what SQLite
    // itself calls damage (a corrupt file, not a database, a page check that fails), or what cannot serve
    // as the index: pages or a schema that do not read, another program's database, no regular file.
    // A failed write is never damage.
    enum class Health { whole, damaged, unwritable, taken, full };

    // What opening found, for the notice of a recovery.
    struct OpenReport {
        // The file that was moved aside, as it was found, before a fresh index was made in its place.
        std::optional<QString> damagedCopy;
        // The unwritable file that was moved aside once every row of it was in the fresh index.
        std::optional<QString> unwritableCopy;
        // What could not be written (the data folder, or the file when it could not be carried): the store
        // is a copy in memory of what could be read, and nothing of it will be saved.
        std::optional<QString> readOnly;
        // The folder whose disk had no room: the file is left as it is, the store is a copy in memory of
        // what reads, and nothing of it will be saved until a start finds room.
        std::optional<QString> noSpace;
    };

    // When opening reads every page of a file that otherwise looks whole (SQLite's quick check, which on a
    // large index takes longer than reading it): at opening, or later through checkPages(), off the main
    // thread, beside the first read of the records.
    enum class PageCheck { atOpening, deferred };

    // Whether the process may write at a path (the index, or its folder to make files in). The file
    // system's answer by default; the tests stand in for what the rights of root would always allow.
    using WriteAccess = std::function<bool(const QString& path)>;

    // Opens or creates the database and brings its schema up to date. The file is read first without
    // writing anything to it. A file that cannot serve as the index (not a database, even one whose
    // write-ahead journal still holds its pages; truncated; bad pages; another program's database; a
    // schema that cannot be made; a file that cannot be read; no regular file) is moved aside with its
    // journals as "<name>.damaged-<time>", byte for byte as found, and a fresh database is made at the
    // path. A whole file that cannot be written has its rows carried into a fresh database first, then
    // goes aside as "<name>.unwritable-<time>". When the folder cannot be written, the store is a copy in
    // memory of what could be read; so it is, the file untouched, when the disk has no room left (a full
    // disk is never taken for damage). A store in memory keeps the records it is given for the session but
    // refuses every edit of the user's lists (not the recents), with the cause: shown as saved, they would
    // be gone at the next start. Report says which. Nothing (and the error, when asked for) when not even
    // a fresh database can be made.
    // With PageCheck::deferred, a file that reads whole but for its pages opens as the index (its journal
    // mode and schema brought up to date, nothing else written) until checkPages() says otherwise; a file
    // that will be copied (read-only, unwritable) is still checked at opening.
    static std::unique_ptr<FontIndexStore> open(const QString& path, StoreError* error = nullptr,
        OpenReport* report = nullptr, const WriteAccess& mayWrite = {}, PageCheck pageCheck = PageCheck::atOpening);

    // The page check a deferred opening left, on a read-only connection of its own (any thread, beside the
    // other reads): `whole` once done or when the opening did it, `taken` when another program holds the
    // file (checked again at the next opening), `damaged` when a page does not read. Not beside
    // replaceDamagedFile().
    Health checkPages() const;
    // What opening does with a damaged file, for one that checkPages() found damaged: the file moved aside
    // with its journals as found, and a fresh database made at its path in place of the connection. The
    // report's damagedCopy says where it went; the error, when it could not be moved or the fresh file not
    // made: the store is then an empty copy in memory, and nothing will be saved.
    std::optional<StoreError> replaceDamagedFile(OpenReport& report);

    ~FontIndexStore();
    FontIndexStore(const FontIndexStore&) = delete;
    FontIndexStore& operator=(const FontIndexStore&) = delete;

    // Replaces every face record in one transaction; on failure the previous records stay. The "count"
    // metadata becomes recordedCount when given (the number of faces the build started from, so that
    // an unchanged system still matches it when some faces could not be read), else records.size().
    // The sources go with the records, in the same transaction; the stamp of a save without one is
    // dropped, so an older stamp never vouches for other records. The fingerprint of a face whose file
    // changes, or that leaves, goes in the same transaction (fingerprintFiles).
    std::optional<StoreError> replaceAll(
        const QList<FontRecord>& records, std::optional<qint64> recordedCount, const RecordSources& sources);
    std::optional<StoreError> replaceAll(
        const QList<FontRecord>& records, std::optional<qint64> recordedCount = std::nullopt)
    {
        return replaceAll(records, recordedCount, RecordSources());
    }
    // Every stored record, in the order replaceAll wrote them, and with sources, what recordSources() gives,
    // read beside them. A large table is read on several read-only connections at once, each over a range
    // of rows.
    QList<FontRecord> loadAll(RecordSources* sources = nullptr) const;
    RecordSources recordSources() const;
    // A start that found the stored records current, file by file, vouches for them with a new stamp.
    std::optional<StoreError> setSourcesStamp(const QByteArray& stamp);
    // The "count" of the last replaceAll; 0 when absent or unreadable.
    qint64 indexedCount() const;

    // Rows whose blob is empty or not a whole number of floats are left out.
    FingerprintMap loadFingerprints() const;
    // The file each stored fingerprint was made from, by PostScript name: that of the face record of its
    // name, since a save of records drops the fingerprint of every face whose file changes or that
    // leaves (replaceAll). A fingerprint without a record of its name has none here.
    using FingerprintFiles = QHash<QString, FileIdentity>;
    FingerprintFiles fingerprintFiles() const;
    // Adds or replaces one row per entry, vectors and misses in one transaction; other rows stay. A face
    // given a vector loses its miss. A vector whose file is given is left out when the record of its name
    // holds another file: it was made from a file that has changed since.
    std::optional<StoreError> saveFingerprints(
        const FingerprintMap& vectors, const FingerprintMisses& misses, const FingerprintFiles& files = {});
    std::optional<StoreError> saveFingerprints(const FingerprintMap& vectors)
    {
        return saveFingerprints(vectors, FingerprintMisses());
    }
    FingerprintMisses loadFingerprintMisses() const;
    // Fingerprints drawn by different engines cannot be compared, so the table holds one engine's only:
    // when the engine recorded in the metadata is another one, or none, every fingerprint row (and every
    // miss, which another engine may draw) is deleted and this engine is recorded. The rows go with the record in one
    // transaction, or neither changes.
    std::optional<StoreError> keepFingerprintsOf(const QString& engine);

    using ReadError = std::optional<StoreError>;

    QSet<QString> favorites(ReadError* error = nullptr) const;
    std::optional<StoreError> setFavorite(const QString& family, bool on);

    // A family used again moves to the front; the table is never pruned.
    std::optional<StoreError> noteRecent(const QString& family);
    // Newest first, at most limit of them.
    QStringList recents(int limit, ReadError* error = nullptr) const;

    // In creation order.
    QList<CollectionRow> collections(ReadError* error = nullptr) const;
    // The new collection's id (an upper-case UUID); empty, with the error when asked for, when the insert
    // failed.
    QString createCollection(const QString& name, ReadError* error = nullptr);
    std::optional<StoreError> renameCollection(const QString& id, const QString& name);
    std::optional<StoreError> deleteCollection(const QString& id);
    std::optional<StoreError> addToCollection(const QString& id, const QStringList& families);
    QSet<QString> collectionMembers(const QString& id, ReadError* error = nullptr) const;

    // Family → its tags. Families and tags are stored in their canonical composed form (NFC), as texts are
    // compared, so every operation finds the row whatever form its caller holds.
    QHash<QString, QSet<QString>> tags(ReadError* error = nullptr) const;
    std::optional<StoreError> setTag(const QString& tag, const QStringList& families, bool add);
    // Merges into newTag when some families already carry it. Canonically equal names change nothing.
    std::optional<StoreError> renameTag(const QString& oldTag, const QString& newTag);
    std::optional<StoreError> deleteTag(const QString& tag);
    // Rows written in another form (decomposed accents, by an earlier version) are made composed, each
    // merging with the composed row already there; done at opening, so every later operation reaches them.
    std::optional<StoreError> foldTagsToCanonicalForm();

    // In order of first save.
    QList<SmartCollectionRow> smartCollections(ReadError* error = nullptr) const;
    // Adds, or replaces the name and filters of a known id while keeping its place. Bytes that are not
    // valid UTF-8 are stored with U+FFFD in place of each bad sequence.
    std::optional<StoreError> saveSmartCollection(const QString& id, const QString& name, const QByteArray& filters);
    std::optional<StoreError> deleteSmartCollection(const QString& id);

private:
    // Tests reach the connection to plant rows, triggers and refusals that the store never writes itself.
    friend struct FontIndexStoreTestAccess;

    FontIndexStore() = default;

    // A connection that only reads the file, whole and ours by inspect(); nothing, with the health and
    // SQLite's message, otherwise.
    static std::unique_ptr<FontIndexStore> openReader(
        const QString& path, Health& health, QString& message, PageCheck pageCheck = PageCheck::atOpening);
    // Read only: SQLite's quick check (unless deferred), and a schema of ours (or none at all).
    Health inspect(PageCheck pageCheck = PageCheck::atOpening) const;
    // SQLite's quick check over the connection: every page and every index read for its form.
    Health quickCheck() const;
    // A connection that writes the file, schema brought up to date by check().
    static std::unique_ptr<FontIndexStore> connect(const QString& path, Health& health, QString& message);
    // A store in memory holding a copy of the source's rows (none without a source).
    static std::unique_ptr<FontIndexStore> inMemory(const FontIndexStore* source);
    // Copies every row of the reader into a fresh file that takes the path's name once the file there went
    // aside; where it went, or nothing when that could not be done (the path is then as it was).
    static std::optional<QString> carryAside(const QString& path, std::unique_ptr<FontIndexStore> reader);
    static QString damagedNotSetAside(const QString& path);
    // Whether the file can be written, then the journal mode and the schema brought up to date.
    Health check();
    // Brings the schema up to date.
    Health migrate();
    std::optional<QString> meta(const char* key) const;
    void setMeta(const char* key, const QString& value);
    QStringList simpleList(const char* sql, ReadError* error) const;
    // The rows of fonts numbered first to first + span - 1, in order, on read-only connections of their
    // own (with the sources when asked); nothing when one of them cannot read its part.
    std::optional<QList<FontRecord>> loadInParallel(qint64 first, qint64 span, RecordSources* sources) const;
    // The statement run to its end, or the error.
    std::optional<StoreError> bindRun(const char* sql, const QStringList& texts, const QList<double>& reals = {});
    // Runs writes as one immediate transaction: all of them, or none when one fails. A failed COMMIT is
    // rolled back, so it never leaves the connection in a transaction that would swallow later writes.
    std::optional<StoreError> inTransaction(const std::function<std::optional<StoreError>()>& writes);
    // The connection's last error, its cause read from SQLite's code and the system's.
    StoreError error(StoreError::Kind kind) const;
    QString lastMessage() const;
    static double now();

    sqlite3* m_db = nullptr;
    mutable std::mutex m_mutex;
    // Set once by the opening (never changed while other threads use the store), then by
    // replaceDamagedFile(), which runs alone.
    bool m_pagesUnchecked = false;
    // Set by the opening of a copy in memory that stands for a file it cannot write: what every edit of
    // the user's lists answers.
    std::optional<StoreError> m_refusedEdits;
};
