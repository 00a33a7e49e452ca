#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The record of the font files moved into the managed library: where each came from, where it lies now,
// its SHA-256 and size. It is what makes a move reversible, so it is written before each file moves.
//
// Rewriting the whole file before each of thousands of moves costs the square of their number, so a
// move records each entry in a journal beside the file instead ("migration-manifest.json.journal"): one
// line per added or dropped entry, appended and flushed. The journal starts with the SHA-256 of the
// manifest file it continues, so a journal left over after the file was rewritten is known stale and
// never applied twice. Every read applies the journal; folding writes the file whole, in its usual
// format, and removes the journal (LibraryMover::settle).
struct MigrationManifest {
    struct Entry {
        QString originalPath;
        QString managedPath;
        QString sha256;
        qint64 size = 0;
        QDateTime movedAt;

        bool operator==(const Entry& other) const = default;
        QJsonObject toJson() const;
        static std::optional<Entry> fromJson(const QJsonValue& value);
    };

    qint64 version = 1;
    QDateTime createdAt;
    std::optional<QString> backupPath;
    QList<Entry> entries;

    // A fresh manifest: version 1, created now, no backup, no entries.
    static MigrationManifest fresh();

    static QString defaultPath();

    // Never fails: a missing, unreadable or undecodable file gives a fresh manifest. Applies the journal;
    // writes nothing.
    static MigrationManifest load(const std::optional<QString>& path = std::nullopt);
    // The same, telling apart a file that is there but cannot be read or decoded: whoever writes a new
    // manifest keeps such a file aside first instead of replacing the record it may still hold.
    struct Loaded;
    static Loaded loadChecked(const std::optional<QString>& path = std::nullopt);
    // Far above any real manifest (a few hundred bytes per moved file); a larger file is not read.
    static constexpr qint64 kMaximumFileSize = 256LL * 1024 * 1024;
    // Atomic write through the program's JSON writer; the error text on failure.
    std::optional<QString> save(const std::optional<QString>& path = std::nullopt) const;

    // The journal beside a manifest file, and its lines. A segment of the journal starts with a header
    // naming the SHA-256 of the manifest file's bytes (of no bytes when there is no file); the lines that
    // follow apply to that file only. The header begins with a line break, so that it stands on its own
    // line even after a line cut short.
    enum class JournalChange { add, drop };
    static QString journalPath(const QString& manifestPath);
    static QByteArray journalHeader(const QString& manifestHash);
    static QByteArray journalLine(JournalChange change, const Entry& entry);

    // SHA-256 of a file's content in lowercase hex, streamed in 1 MiB reads; nothing when it cannot be
    // opened or a read fails part way.
    static std::optional<QString> hash(const QString& path);

    // The bytes save() writes, the same as the program's JSON writer makes of toJson().
    QByteArray encoded() const;
    // The same with the entries given already encoded (encodedEntry, in order): a manifest rewritten
    // after each of thousands of moves encodes each entry once.
    QByteArray encodedWith(const QList<QByteArray>& encodedEntries) const;
    static QByteArray encodedEntry(const Entry& entry);
    QJsonObject toJson() const;
    static std::optional<MigrationManifest> fromJson(const QByteArray& bytes);
};

struct MigrationManifest::Loaded {
    MigrationManifest manifest; // with the journal applied
    // The file or its journal is there but cannot be read or decoded.
    bool unreadable = false;
    QString unreadablePath;
    QString fileHash; // of the manifest file's bytes; of no bytes when there is no file
    bool journalPresent = false;
    // The journal's last segment continues the file as it is: its changes are in `manifest`.
    bool journalApplies = false;
    QList<Entry> journalAdded; // entries that segment added and that are still recorded
    QList<Entry> journalDropped; // entries that segment dropped
};

size_t qHash(const MigrationManifest::Entry& entry, size_t seed = 0);
