/*
 * Reads and writes the migration manifest: a JSON file of moved font entries, plus a journal of
 * changes kept beside it. Parsing is all-or-nothing: a document or entry with any missing or
 * mistyped member is refused whole, and loadChecked then marks the manifest unreadable instead of
 * using part of it. loadChecked hashes the file's bytes and applies only journal segments whose
 * header carries that hash, so a journal written against different file contents is ignored.
 * encodedEntry and encodedWith build the indented text by hand in sorted key order, and save
 * writes it atomically.
 */
#include "library/MigrationManifest.h"

#include "library/GlyphoraJson.h"
#include "platform/DataFile.h"
#include "platform/Paths.h"
#include "platform/Sha256.h"

#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace {

// Absent members and members of any other JSON type both give nothing, so callers treat a wrong
// type as missing.
std::optional<QString> stringMember(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// JSON numbers arrive as doubles. A fractional value such as 3.5 is refused, as is any magnitude
// above 9.2e18, which keeps the conversion inside the qint64 range; 4096 comes back as 4096.
std::optional<qint64> integerMember(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (std::floor(number) != number || std::fabs(number) > 9.2e18)
        return std::nullopt;
    return value.toInteger();
}

// Nothing when the member is not a string; otherwise whatever parseIsoDate makes of it.
std::optional<QDateTime> dateMember(const QJsonObject& object, const char* key)
{
    const auto text = stringMember(object, key);
    if (!text)
        return std::nullopt;
    return GlyphoraJson::parseIsoDate(*text);
}

} // namespace

QJsonObject MigrationManifest::Entry::toJson() const
{
    return QJsonObject {
        { QStringLiteral("originalPath"), originalPath },
        { QStringLiteral("managedPath"), managedPath },
        { QStringLiteral("sha256"), sha256 },
        { QStringLiteral("size"), size },
        { QStringLiteral("movedAt"), GlyphoraJson::isoDate(movedAt) },
    };
}

// All five members are required with their types: one missing or mistyped member refuses the
// entry, and through it the whole manifest or journal line.
std::optional<MigrationManifest::Entry> MigrationManifest::Entry::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto originalPath = stringMember(object, "originalPath");
    const auto managedPath = stringMember(object, "managedPath");
    const auto sha256 = stringMember(object, "sha256");
    const auto size = integerMember(object, "size");
    const auto movedAt = dateMember(object, "movedAt");
    if (!originalPath || !managedPath || !sha256 || !size || !movedAt)
        return std::nullopt;
    return Entry { *originalPath, *managedPath, *sha256, *size, *movedAt };
}

// Combines all five members, the time as milliseconds since the epoch, so entries that differ in
// any of them hash apart.
size_t qHash(const MigrationManifest::Entry& entry, size_t seed)
{
    return qHashMulti(
        seed, entry.originalPath, entry.managedPath, entry.sha256, entry.size, entry.movedAt.toMSecsSinceEpoch());
}

// No entries and no backup path; createdAt is the current time in UTC.
MigrationManifest MigrationManifest::fresh()
{
    MigrationManifest manifest;
    manifest.createdAt = QDateTime::currentDateTimeUtc();
    return manifest;
}

QString MigrationManifest::defaultPath()
{
    return Paths::createdDataFolder() + QStringLiteral("/migration-manifest.json");
}

// The same members encoded() writes; backupPath is left out when unset, which fromJson reads back
// as no backup.
QJsonObject MigrationManifest::toJson() const
{
    QJsonArray list;
    for (const Entry& entry : entries)
        list.append(entry.toJson());
    QJsonObject object {
        { QStringLiteral("version"), version },
        { QStringLiteral("createdAt"), GlyphoraJson::isoDate(createdAt) },
        { QStringLiteral("entries"), list },
    };
    if (backupPath)
        object.insert(QStringLiteral("backupPath"), *backupPath);
    return object;
}

// Refused whole when the text is not a JSON object, version or createdAt is missing or malformed,
// entries is not an array, backupPath is neither absent, null nor a string, or any one entry fails
// Entry::fromJson.
std::optional<MigrationManifest> MigrationManifest::fromJson(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto version = integerMember(object, "version");
    const auto createdAt = dateMember(object, "createdAt");
    const QJsonValue entriesValue = object.value(QLatin1String("entries"));
    if (!version || !createdAt || !entriesValue.isArray())
        return std::nullopt;

    MigrationManifest manifest;
    manifest.version = *version;
    manifest.createdAt = *createdAt;
    const QJsonValue backup = object.value(QLatin1String("backupPath"));
    if (backup.isString())
        manifest.backupPath = backup.toString();
    else if (!backup.isUndefined() && !backup.isNull())
        return std::nullopt;
    for (const QJsonValue& item : entriesValue.toArray()) {
        const auto entry = Entry::fromJson(item);
        if (!entry)
            return std::nullopt;
        manifest.entries.append(*entry);
    }
    return manifest;
}

namespace {

// exists() follows symbolic links, so a dangling link would read as absent; isSymLink makes
// anything occupying the path count as there.
bool isThere(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Applies the last segment of the journal that continues the file as loaded. Within it, a line that does
// not read ends it: only the last line can be cut short, as every append is whole or nothing and the
// mover starts a new segment after any append that failed.
void applyJournal(MigrationManifest::Loaded& loaded, const QString& path)
{
    if (!isThere(path))
        return;
    // Set even when the journal then cannot be read, so the caller learns one is there.
    loaded.journalPresent = true;
    const DataFile::Contents contents = DataFile::read(path, MigrationManifest::kMaximumFileSize);
    if (!contents.isRead()) {
        loaded.unreadable = true;
        loaded.unreadablePath = path;
        return;
    }
    // Each header matching loaded.fileHash restarts from these entries and discards what earlier
    // segments did, so only the last matching segment counts.
    const QList<MigrationManifest::Entry> base = loaded.manifest.entries;
    QList<MigrationManifest::Entry> entries;
    QList<MigrationManifest::Entry> added;
    QList<MigrationManifest::Entry> dropped;
    bool applying = false;
    bool applies = false;
    // For example, lines "", a header with the file's hash, add A, add B, drop A and a cut add:
    // the empty line is skipped, the cut one never read, and the result is the file's entries plus
    // B, added [B], dropped [A].
    const QList<QByteArray> lines = contents.bytes.split('\n');
    // What follows the last line break is a line cut short, or nothing.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines.at(i).isEmpty())
            continue;
        // A line that is not JSON yields an empty object, which falls through to the last branch
        // and stops applying until the next header.
        const QJsonObject object = QJsonDocument::fromJson(lines.at(i)).object();
        const QJsonValue header = object.value(QLatin1String("manifest"));
        if (header.isString()) {
            applying = header.toString() == loaded.fileHash;
            if (applying) {
                applies = true;
                entries = base;
                added.clear();
                dropped.clear();
            }
            continue;
        }
        if (!applying)
            continue;
        if (const auto entry = MigrationManifest::Entry::fromJson(object.value(QLatin1String("add")))) {
            // An add already present is ignored, so an entry added twice is not duplicated.
            if (!entries.contains(*entry)) {
                entries.append(*entry);
                added.append(*entry);
            }
        } else if (const auto gone = MigrationManifest::Entry::fromJson(object.value(QLatin1String("drop")))) {
            // Only one copy goes; the drop is recorded even when the entry was not there, and an
            // add of it earlier in the segment is cancelled.
            const qsizetype index = entries.lastIndexOf(*gone);
            if (index >= 0)
                entries.removeAt(index);
            added.removeOne(*gone);
            dropped.append(*gone);
        } else {
            applying = false;
        }
    }
    // With no matching header the manifest keeps the file's entries and journalApplies stays
    // false.
    if (!applies)
        return;
    loaded.journalApplies = true;
    loaded.manifest.entries = entries;
    loaded.journalAdded = added;
    loaded.journalDropped = dropped;
}

} // namespace

// The unreadable and journal flags are dropped here: an unreadable file yields a fresh manifest.
MigrationManifest MigrationManifest::load(const std::optional<QString>& path)
{
    return loadChecked(path).manifest;
}

MigrationManifest::Loaded MigrationManifest::loadChecked(const std::optional<QString>& path)
{
    const QString location = path.value_or(defaultPath());
    Loaded loaded;
    loaded.manifest = fresh();
    // With no file, fileHash is the hash of zero bytes, so a journal headed for an absent manifest
    // still applies over the fresh one.
    loaded.fileHash = Sha256::ofBytes({});
    if (isThere(location)) {
        // A FIFO or a device in its place is unreadable at once, never waited on.
        const DataFile::Contents contents = DataFile::read(location, kMaximumFileSize);
        const std::optional<MigrationManifest> manifest = contents.isRead() ? fromJson(contents.bytes) : std::nullopt;
        // A file that cannot be read or parsed is reported with its path, the journal is not
        // applied over it, and the manifest returned stays fresh.
        if (!manifest) {
            loaded.unreadable = true;
            loaded.unreadablePath = location;
            return loaded;
        }
        loaded.manifest = *manifest;
        loaded.fileHash = Sha256::ofBytes(contents.bytes);
    }
    applyJournal(loaded, journalPath(location));
    return loaded;
}

QString MigrationManifest::journalPath(const QString& manifestPath)
{
    return manifestPath + QStringLiteral(".journal");
}

QByteArray MigrationManifest::journalHeader(const QString& manifestHash)
{
    // The leading line break ends any append that was cut short, so the header always starts a
    // line of its own and the cut line reads as one that does not apply.
    return QByteArrayLiteral("\n{\"manifest\":\"") + manifestHash.toLatin1() + QByteArrayLiteral("\"}\n");
}

QByteArray MigrationManifest::journalLine(JournalChange change, const Entry& entry)
{
    const QJsonObject object {
        { change == JournalChange::add ? QStringLiteral("add") : QStringLiteral("drop"), entry.toJson() },
    };
    // Compact output holds no line break, since JSON escapes those inside strings, so each change
    // is exactly one journal line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// Building the text by hand lets encodedWith join entries encoded separately without encoding the
// whole manifest again.
QByteArray MigrationManifest::encodedEntry(const Entry& entry)
{
    // Members in sorted key order, indented as the entries' list nests them.
    QByteArray out("    {\n      \"managedPath\" : ");
    GlyphoraJson::appendString(out, entry.managedPath);
    out.append(",\n      \"movedAt\" : ");
    GlyphoraJson::appendString(out, GlyphoraJson::isoDate(entry.movedAt));
    out.append(",\n      \"originalPath\" : ");
    GlyphoraJson::appendString(out, entry.originalPath);
    out.append(",\n      \"sha256\" : ");
    GlyphoraJson::appendString(out, entry.sha256);
    out.append(",\n      \"size\" : ");
    out.append(QByteArray::number(entry.size));
    out.append("\n    }");
    return out;
}

QByteArray MigrationManifest::encodedWith(const QList<QByteArray>& encodedEntries) const
{
    // Only an estimate: 256 bytes for the surrounding members, plus each entry and its two-byte
    // separator.
    qsizetype size = 256;
    for (const QByteArray& entry : encodedEntries)
        size += entry.size() + 2;
    QByteArray out;
    out.reserve(size);
    out.append("{\n");
    // Top-level keys follow the same sorted order: backupPath when set, createdAt, entries,
    // version.
    if (backupPath) {
        out.append("  \"backupPath\" : ");
        GlyphoraJson::appendString(out, *backupPath);
        out.append(",\n");
    }
    out.append("  \"createdAt\" : ");
    GlyphoraJson::appendString(out, GlyphoraJson::isoDate(createdAt));
    // An empty list is written as "[]" on the key's own line.
    if (encodedEntries.isEmpty()) {
        out.append(",\n  \"entries\" : [],\n");
    } else {
        out.append(",\n  \"entries\" : [\n");
        for (qsizetype i = 0; i < encodedEntries.size(); ++i) {
            out.append(encodedEntries.at(i));
            out.append(i + 1 < encodedEntries.size() ? ",\n" : "\n");
        }
        out.append("  ],\n");
    }
    out.append("  \"version\" : ");
    out.append(QByteArray::number(version));
    // No line break follows the closing brace.
    out.append("\n}");
    return out;
}

QByteArray MigrationManifest::encoded() const
{
    QList<QByteArray> encodedEntries;
    encodedEntries.reserve(entries.size());
    for (const Entry& entry : entries)
        encodedEntries.append(encodedEntry(entry));
    return encodedWith(encodedEntries);
}

// The failure comes back as its reason text; nothing means the file was written.
std::optional<QString> MigrationManifest::save(const std::optional<QString>& path) const
{
    if (const std::optional<AtomicFile::Failure> failure
        = GlyphoraJson::writeAtomically(path.value_or(defaultPath()), encoded()))
        return failure->reason();
    return std::nullopt;
}

// Hashes the file as stored on disk, not this manifest's encoding.
std::optional<QString> MigrationManifest::hash(const QString& path)
{
    return Sha256::ofFile(path);
}
