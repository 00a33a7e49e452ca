#include "core/FontIndexStore.h"

#include "core/FingerprintVector.h"
#include "core/FontRecordFields.h"
#include "core/SqliteStatement.h"
#include "platform/DataFile.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>
#include <QtConcurrent/QtConcurrentMap>
#include <QtEndian>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

namespace {

constexpr int kBusyTimeoutMs = 5000;
// The most records a load reserves room for ahead of reading them.
constexpr qint64 kMaximumReservedRecords = 1'000'000;
// Columns of the fonts table, one per field of a record.
constexpr int kColumnCount = FontRecordFields::count;
// Below this many rows one connection reads the table faster than several would open.
constexpr qint64 kParallelReadAbove = 8000;
// The most connections reading ranges of rows at once.
constexpr int kMostReadConnections = 8;
// How finely a parallel load splits the rows: ranges per reader, and the fewest rows in a range.
constexpr qint64 kRangesPerReader = 8;
constexpr qint64 kRowsPerReadRange = 256;

constexpr auto kKeepReplacedFiles = R"(
CREATE TEMP TABLE IF NOT EXISTS replaced_files (ps_name TEXT PRIMARY KEY, path TEXT, size INTEGER, mtime REAL);
DELETE FROM temp.replaced_files;
INSERT INTO temp.replaced_files SELECT ps_name, path, size, mtime FROM fonts;
)";

constexpr auto kDropFingerprintsOfReplacedFiles = R"(
DELETE FROM fingerprints WHERE ps_name IN (
    SELECT o.ps_name FROM temp.replaced_files o LEFT JOIN fonts n ON n.ps_name = o.ps_name
    WHERE n.ps_name IS NULL OR n.path IS NOT o.path OR n.size IS NOT o.size OR n.mtime IS NOT o.mtime);
DELETE FROM temp.replaced_files;
)";

// The tables before and after that of the face records, whose columns are the records' fields.
constexpr auto kSchemaBeforeFonts = R"(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT);
)";
constexpr auto kSchemaAfterFonts = R"(CREATE INDEX IF NOT EXISTS idx_fonts_family ON fonts(family);
CREATE INDEX IF NOT EXISTS idx_fonts_class ON fonts(classification);
CREATE TABLE IF NOT EXISTS favorites (family TEXT PRIMARY KEY, added REAL);
CREATE TABLE IF NOT EXISTS collections (id TEXT PRIMARY KEY, name TEXT NOT NULL, created REAL, sort_order INTEGER);
CREATE TABLE IF NOT EXISTS collection_items (
    collection_id TEXT NOT NULL,
    family TEXT NOT NULL,
    PRIMARY KEY (collection_id, family)
);
CREATE TABLE IF NOT EXISTS recents (family TEXT PRIMARY KEY, used REAL);
CREATE TABLE IF NOT EXISTS fingerprints (ps_name TEXT PRIMARY KEY, vector BLOB);
CREATE TABLE IF NOT EXISTS tags (family TEXT NOT NULL, tag TEXT NOT NULL, PRIMARY KEY (family, tag));
CREATE TABLE IF NOT EXISTS smart_collections (id TEXT PRIMARY KEY, name TEXT NOT NULL, filters TEXT NOT NULL, created REAL);
CREATE TABLE IF NOT EXISTS record_faces (ps_name TEXT PRIMARY KEY, face_index INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS fingerprint_misses (ps_name TEXT PRIMARY KEY, path TEXT, size INTEGER, mtime REAL);
CREATE TABLE IF NOT EXISTS record_families (position INTEGER PRIMARY KEY, name TEXT NOT NULL, faces BLOB NOT NULL,
    search BLOB NOT NULL);
)";

// Run whole at every opening; creating only what is missing keeps every existing row. SQLite keeps the
// statement's text as the table's own: the columns are laid out as they always were.
const char* schemaStatements()
{
    static const std::string statements = [] {
        std::string fonts = "CREATE TABLE IF NOT EXISTS fonts (\n";
        FontRecordFields::forEach([&](const auto& field, int column) {
            fonts.append("    ").append(field.column).append(" ").append(FontRecordFields::sqlType(field.kind));
            if (*field.constraint)
                fonts.append(" ").append(field.constraint);
            fonts.append(column + 1 < kColumnCount ? ",\n" : "\n");
        });
        fonts.append(");\n");
        return kSchemaBeforeFonts + fonts + kSchemaAfterFonts;
    }();
    return statements.c_str();
}

constexpr auto kFamiliesProbe = "SELECT position, name, faces, search FROM record_families LIMIT 0;";
// A family's face positions as stored: 32-bit little-endian integers end to end.
constexpr qsizetype kPositionBytes = 4;

// One row of the fonts table, its values bound by number (?1 for the first field).
const char* insertFontStatement()
{
    static const std::string statement = [] {
        std::string insert = "INSERT OR REPLACE INTO fonts VALUES\n(";
        for (int column = 1; column <= kColumnCount; ++column)
            insert.append(column > 1 ? ",?" : "?").append(std::to_string(column));
        return insert + ");";
    }();
    return statement.c_str();
}

int exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// An optional sign, then decimal digits only; nothing on anything else or on overflow.
std::optional<qint64> parseDecimal(const QString& text)
{
    qsizetype index = 0;
    bool negative = false;
    if (index < text.size() && (text[index] == u'+' || text[index] == u'-')) {
        negative = text[index] == u'-';
        ++index;
    }
    if (index == text.size())
        return std::nullopt;
    quint64 magnitude = 0;
    const quint64 limit
        = negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
    for (; index < text.size(); ++index) {
        const char16_t c = text[index].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const quint64 digit = c - u'0';
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

// The traits are −1…1 and the measures never negative: a row written by something else is brought back
// inside before any view sizes or sorts by it.
double trait(double value)
{
    return std::isfinite(value) ? std::clamp(value, -1.0, 1.0) : 0;
}

double measure(double value)
{
    return std::isfinite(value) && value > 0 ? value : 0;
}

using FontRecordFields::Kind;

template <typename Field> constexpr Kind kindOf = std::remove_cvref_t<Field>::kind;

// A record's values bound to the insert's numbered places, in the order of the columns.
void bindRecord(SqliteStatement& insert, const FontRecord& record)
{
    FontRecordFields::forEach([&](const auto& field, int column) {
        constexpr Kind kind = kindOf<decltype(field)>;
        const auto& value = record.*field.member;
        const int place = column + 1;
        if constexpr (kind == Kind::text || kind == Kind::sharedText)
            insert.bindText(place, value);
        else if constexpr (kind == Kind::optionalText)
            insert.bindText(place, value.value_or(QString()));
        else if constexpr (kind == Kind::real || kind == Kind::trait || kind == Kind::measure)
            insert.bindDouble(place, value);
        else if constexpr (kind == Kind::size)
            insert.bindInt64(place, value);
        else if constexpr (kind == Kind::count)
            insert.bindInt(place, int(value));
        else if constexpr (kind == Kind::bits || kind == Kind::addedBits)
            // The bits as they are: a set with its top bit on is negative in SQL.
            insert.bindInt64(place, qint64(value));
        else if constexpr (kind == Kind::flag)
            insert.bindInt(place, value ? 1 : 0);
        else
            insert.bindInt(place, FontClasses::raw(value));
    });
}

// One QString per distinct text while the records are read. Family names, styles, foundries, designers,
// versions, licence addresses and copyright notices repeat across thousands of faces: each repeat shares
// the first one's characters instead of holding its own. The faces of a family are mostly stored one
// after another, so each column first compares with its previous row's text, which spares hashing a
// long copyright notice again; then a lookup wraps the row's bytes without copying them. PostScript
// names and paths are unique, or nearly, and are not pooled.
class TextPool {
public:
    QString text(int column, std::string_view utf8)
    {
        if (utf8.empty())
            return {};
        Previous& previous = m_previous[column];
        if (utf8 == previous.bytes)
            return previous.text;
        const qsizetype size = qsizetype(utf8.size());
        auto it = m_texts.constFind(QByteArray::fromRawData(utf8.data(), size));
        if (it == m_texts.constEnd())
            it = m_texts.insert(QByteArray(utf8.data(), size), QString::fromUtf8(utf8.data(), size));
        previous.bytes.assign(utf8);
        previous.text = *it;
        return previous.text;
    }

    std::optional<QString> nonEmpty(int column, std::string_view utf8)
    {
        if (utf8.empty())
            return std::nullopt;
        return text(column, utf8);
    }

private:
    struct Previous {
        std::string bytes;
        QString text;
    };
    std::array<Previous, kColumnCount> m_previous;
    QHash<QByteArray, QString> m_texts;
};

FontRecord readRecord(const SqliteStatement& row, TextPool& pool)
{
    FontRecord record;
    FontRecordFields::forEach([&](const auto& field, int column) {
        constexpr Kind kind = kindOf<decltype(field)>;
        auto& value = record.*field.member;
        using Value = std::remove_cvref_t<decltype(value)>;
        if constexpr (kind == Kind::text)
            value = row.text(column);
        else if constexpr (kind == Kind::sharedText)
            value = pool.text(column, row.utf8(column));
        else if constexpr (kind == Kind::optionalText)
            value = pool.nonEmpty(column, row.utf8(column));
        else if constexpr (kind == Kind::real)
            value = row.real(column);
        else if constexpr (kind == Kind::trait)
            value = trait(row.real(column));
        else if constexpr (kind == Kind::measure)
            value = measure(row.real(column));
        else if constexpr (kind == Kind::size)
            value = std::max<qint64>(0, row.integer64(column));
        else if constexpr (kind == Kind::count)
            value = std::max(0, row.integer(column));
        else if constexpr (kind == Kind::bits || kind == Kind::addedBits)
            value = Value(row.integer64(column));
        else if constexpr (kind == Kind::flag)
            value = row.integer64(column) == 1;
        else
            value = FontClasses::fromRaw(row.integer64(column)).value_or(FontClass::unknown);
    });
    return record;
}

// Memory fresh from the system arrives a page at a time, each page a fault that costs far more than
// filling it; a table of every record is better served by the large pages, where the system has them.
void preferLargePages(const void* data, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
    const std::uintptr_t begin = (std::uintptr_t(data) + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (std::uintptr_t(data) + bytes) & ~(kLargePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

// A connection of its own that only reads the store's file, beside the store's connection and other
// readers; none when the store lies in memory or the file does not open.
class ReadConnection {
public:
    explicit ReadConnection(sqlite3* store)
    {
        const char* file = sqlite3_db_filename(store, "main");
        if (!file || !*file)
            return;
        if (sqlite3_open_v2(file, &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(std::exchange(m_db, nullptr));
            return;
        }
        sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    }
    ~ReadConnection() { sqlite3_close_v2(m_db); }
    ReadConnection(const ReadConnection&) = delete;
    ReadConnection& operator=(const ReadConnection&) = delete;
    sqlite3* db() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

std::optional<QString> metaOn(sqlite3* db, const char* key)
{
    SqliteStatement select(db, "SELECT value FROM meta WHERE key=?;");
    if (!select.isValid())
        return std::nullopt;
    select.bindText(1, QString::fromLatin1(key));
    if (select.step() != SQLITE_ROW)
        return std::nullopt;
    return select.textOrNull(0);
}

// The face index of each record, by PostScript name; those that read when the table does not read whole.
QHash<QString, qint64> faceIndicesOn(sqlite3* db)
{
    QHash<QString, qint64> faces;
    SqliteStatement select(db, "SELECT ps_name, face_index FROM record_faces;");
    if (!select.isValid())
        return faces;
    while (select.step() == SQLITE_ROW) {
        if (!select.isNull(0))
            faces.insert(select.text(0), select.integer64(1));
    }
    return faces;
}

// The sources but for the face indices.
void readSourcesOn(sqlite3* db, FontIndexStore::RecordSources& sources)
{
    sources.stamp = metaOn(db, "sources_stamp").value_or(QString()).toLatin1();
    sources.revision = int(parseDecimal(metaOn(db, "extraction_revision").value_or(QStringLiteral("0"))).value_or(0));
    sources.familiesForm = metaOn(db, "families_form").value_or(QString());
    if (sources.familiesForm.isEmpty())
        return;
    // Families that do not all read are none: the caller groups the records itself.
    SqliteStatement families(db, "SELECT name, faces, search FROM record_families ORDER BY position;");
    int step = families.isValid() ? families.step() : SQLITE_ERROR;
    for (; step == SQLITE_ROW; step = families.step()) {
        const QByteArray positions = families.blob(1);
        if (families.isNull(0) || positions.size() % kPositionBytes != 0)
            break;
        FontIndexStore::StoredFamily family;
        family.family.name = families.text(0);
        family.family.faces.resize(positions.size() / kPositionBytes);
        for (qsizetype f = 0; f < family.family.faces.size(); ++f)
            family.family.faces[f] = qFromLittleEndian<qint32>(positions.constData() + f * kPositionBytes);
        family.searchText = families.blob(2);
        sources.families.append(std::move(family));
    }
    if (step != SQLITE_DONE) {
        sources.families.clear();
        sources.familiesForm.clear();
    }
}

} // namespace

QString FontIndexStore::StoreError::description() const
{
    switch (cause) {
    case Cause::noSpace:
        if (kind == Kind::read)
            break;
        return tr("Pas assez d'espace pour enregistrer la bibliothèque.");
    case Cause::savesNothing:
        return reason();
    case Cause::other:
        break;
    }
    switch (kind) {
    case Kind::open:
        return tr("Ouverture de l'index impossible : ") + reason();
    case Kind::prepare:
        return tr("Requête invalide : ") + reason();
    case Kind::read:
        return tr("Lecture impossible : ") + reason();
    case Kind::step:
        break;
    }
    return tr("Écriture impossible : ") + reason();
}

QString FontIndexStore::StoreError::reason() const
{
    switch (cause) {
    case Cause::noSpace:
        return tr("le disque est plein");
    case Cause::savesNothing:
        return tr("« %1 » ne peut pas être écrit : rien n'est enregistré pendant cette session.").arg(message);
    case Cause::other:
        break;
    }
    return message;
}

QString FontIndexStore::defaultURL()
{
    return Paths::createdDataFolder() + QStringLiteral("/index.sqlite");
}

namespace {

using Health = FontIndexStore::Health;

bool isNoSpace(int code, int systemError)
{
    return (code & 0xff) == SQLITE_FULL
        || ((code & 0xff) == SQLITE_IOERR && (systemError == ENOSPC || systemError == EDQUOT));
}

// Damage is what SQLite calls so, and a statement of ours that a table of another form refuses. A write
// the disk refused (a full disk fails even a reading, which makes room for the journal's shared memory),
// an opening or a read the system refused, a lock another program holds: the file is as good as it was,
// and setting it aside would drop the user's lists for nothing.
Health healthOf(int code, int systemError = 0)
{
    switch (code & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return Health::whole;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_ERROR:
    case SQLITE_SCHEMA:
    case SQLITE_MISMATCH:
    case SQLITE_FORMAT:
    case SQLITE_RANGE:
        return Health::damaged;
    default:
        return isNoSpace(code, systemError) ? Health::full : Health::taken;
    }
}

// The health of the connection's last failure.
Health healthOf(sqlite3* db, int code)
{
    return healthOf(code, db ? sqlite3_system_errno(db) : 0);
}

// The file's own first page, read past SQLite: with a write-ahead journal beside it, SQLite reads the
// pages the journal holds from the journal, so a file overwritten after an unclean stop reads whole
// through its journal while it is nothing of the kind. An empty file is a database not written yet; a
// missing one is made. Anything but a regular file is never opened by SQLite, whose open would wait on a
// FIFO for ever.
Health headerHealth(const QString& path)
{
    static constexpr char kHeader[] = "SQLite format 3"; // and its terminating NUL: 16 bytes
    RegularFile file = RegularFile::open(path);
    if (file.status() == RegularFile::Status::missing)
        return Health::whole;
    if (!file.isOpen())
        return Health::damaged;
    if (file.size() == 0)
        return Health::whole;
    char head[sizeof kHeader] = {};
    qint64 read = 0;
    while (read < qint64(sizeof head)) {
        const qint64 count = file.read(head + read, qint64(sizeof head) - read);
        if (count <= 0)
            break;
        read += count;
    }
    return read == qint64(sizeof head) && std::memcmp(head, kHeader, sizeof head) == 0 ? Health::whole
                                                                                       : Health::damaged;
}

// The rows of a query of (ps_name, path, size, mtime), by name; none when it cannot be read.
QHash<QString, FontIndexStore::FileIdentity> filesByName(sqlite3* db, const char* sql)
{
    QHash<QString, FontIndexStore::FileIdentity> files;
    SqliteStatement select(db, sql);
    if (!select.isValid())
        return files;
    while (select.step() == SQLITE_ROW) {
        if (!select.isNull(0))
            files.insert(select.text(0), { select.text(1), select.integer64(2), select.real(3) });
    }
    return files;
}

// Every table of the schema, of this version and the earlier ones.
constexpr std::array<std::string_view, 12> kTables { "meta", "fonts", "favorites", "collections", "collection_items",
    "recents", "fingerprints", "tags", "smart_collections", "record_faces", "fingerprint_misses", "record_families" };

// The user's lists must read with the statements the store runs on them.
constexpr std::array<std::pair<std::string_view, const char*>, 8> kListProbes { {
    { "meta", "SELECT key, value FROM meta LIMIT 0;" },
    { "favorites", "SELECT family, added FROM favorites LIMIT 0;" },
    { "collections", "SELECT id, name, created, sort_order FROM collections LIMIT 0;" },
    { "collection_items", "SELECT collection_id, family FROM collection_items LIMIT 0;" },
    { "recents", "SELECT family, used FROM recents LIMIT 0;" },
    { "fingerprints", "SELECT ps_name, vector FROM fingerprints LIMIT 0;" },
    { "tags", "SELECT family, tag FROM tags LIMIT 0;" },
    { "smart_collections", "SELECT id, name, filters, created FROM smart_collections LIMIT 0;" },
} };

bool mayWriteByDefault(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// Every page of the source into the destination, in one step.
bool copyDatabase(sqlite3* from, sqlite3* to)
{
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        return false;
    const int stepped = sqlite3_backup_step(backup, -1);
    return sqlite3_backup_finish(backup) == SQLITE_OK && stepped == SQLITE_DONE;
}

// The journal files belong to the file they were beside: they follow it under its new name, where SQLite
// looks for them, and must not be replayed into a fresh file at the old name.
void moveJournals(const QString& from, const QString& to)
{
    for (const char* suffix : { "-wal", "-shm", "-journal" }) {
        const QString journal = from + QLatin1String(suffix);
        if (QFileInfo::exists(journal) || QFileInfo(journal).isSymLink())
            QFile::rename(journal, to + QLatin1String(suffix));
    }
}

} // namespace

std::unique_ptr<FontIndexStore> FontIndexStore::openReader(
    const QString& path, Health& health, QString& message, PageCheck pageCheck)
{
    // A folder that cannot take the companion files of the write-ahead journal fails every read of a
    // journaled file (SQLITE_READONLY_DIRECTORY), and so does a disk without room for them: the file is
    // then read as it lies on the disk. A reader that needed that for want of room answers `full`.
    bool noRoom = false;
    for (const bool asItLies : { false, true }) {
        std::unique_ptr<FontIndexStore> reader(new FontIndexStore);
        const QByteArray name = asItLies
            ? QByteArrayLiteral("file:") + QUrl::toPercentEncoding(path, "/") + QByteArrayLiteral("?immutable=1")
            : QFile::encodeName(path);
        const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX | (asItLies ? SQLITE_OPEN_URI : 0);
        const int opened = sqlite3_open_v2(name.constData(), &reader->m_db, flags, nullptr);
        if (opened == SQLITE_OK) {
            sqlite3_busy_timeout(reader->m_db, kBusyTimeoutMs);
            health = reader->inspect(pageCheck);
            if (health == Health::whole) {
                if (noRoom)
                    health = Health::full;
                return reader;
            }
        } else {
            health = healthOf(reader->m_db, opened);
        }
        message = reader->m_db ? reader->lastMessage() : QString::fromUtf8(sqlite3_errstr(opened));
        const int code = reader->m_db ? sqlite3_errcode(reader->m_db) : opened;
        noRoom = noRoom || health == Health::full;
        if (code != SQLITE_CANTOPEN && code != SQLITE_READONLY && health != Health::full)
            break;
    }
    if (noRoom && health != Health::damaged)
        health = Health::full;
    return nullptr;
}

FontIndexStore::Health FontIndexStore::quickCheck() const
{
    // Every page and every index checked for their form (not their contents against each other, which
    // would read the whole file more than once).
    SqliteStatement check(m_db, "PRAGMA quick_check;");
    if (!check.isValid())
        return healthOf(m_db, sqlite3_errcode(m_db));
    const int step = check.step();
    if (step == SQLITE_ROW)
        return check.text(0) == QLatin1String("ok") ? Health::whole : Health::damaged;
    return step == SQLITE_DONE ? Health::whole : healthOf(m_db, step);
}

FontIndexStore::Health FontIndexStore::inspect(PageCheck pageCheck) const
{
    if (pageCheck == PageCheck::atOpening) {
        if (const Health pages = quickCheck(); pages != Health::whole)
            return pages;
    }
    QSet<QString> tables;
    {
        SqliteStatement names(m_db, "SELECT name FROM sqlite_master WHERE type='table';");
        if (!names.isValid())
            return healthOf(m_db, sqlite3_errcode(m_db));
        int step = SQLITE_ROW;
        while ((step = names.step()) == SQLITE_ROW) {
            const QString name = names.text(0);
            if (!name.startsWith(QLatin1String("sqlite_")))
                tables.insert(name);
        }
        if (step != SQLITE_DONE)
            return healthOf(m_db, step);
    }
    // No table at all is a database not written yet. Otherwise an index of ours, of any version, has its
    // `meta` table and no table we never make: anything else is another program's database, which goes
    // aside as it was found.
    if (tables.isEmpty())
        return Health::whole;
    if (!tables.contains(QStringLiteral("meta")))
        return Health::damaged;
    for (const QString& table : std::as_const(tables)) {
        if (std::find(kTables.begin(), kTables.end(), table.toStdString()) == kTables.end())
            return Health::damaged;
    }
    for (const auto& [table, probe] : kListProbes) {
        if (tables.contains(QString::fromLatin1(table.data(), qsizetype(table.size())))
            && !SqliteStatement(m_db, probe).isValid())
            return healthOf(m_db, sqlite3_errcode(m_db));
    }
    return Health::whole;
}

std::unique_ptr<FontIndexStore> FontIndexStore::connect(const QString& path, Health& health, QString& message)
{
    std::unique_ptr<FontIndexStore> store(new FontIndexStore);
    const QByteArray fileName = QFile::encodeName(path);
    const int result = sqlite3_open_v2(fileName.constData(), &store->m_db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (result != SQLITE_OK) {
        message = store->m_db ? store->lastMessage() : QString::fromUtf8(sqlite3_errstr(result));
        health = healthOf(store->m_db, result);
        return nullptr; // the destructor closes whatever handle the open produced
    }
    // Another connection to the same file (a background save of a state that is going away, a backup
    // tool, the sqlite3 shell) may be writing: wait for it rather than fail at once.
    sqlite3_busy_timeout(store->m_db, kBusyTimeoutMs);
    health = store->check();
    if (health != Health::whole) {
        message = store->lastMessage();
        // Closed as it was found: the last connection's close would otherwise fold the journal into the
        // file before it is moved aside with it.
        sqlite3_db_config(store->m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        return nullptr;
    }
    return store;
}

std::unique_ptr<FontIndexStore> FontIndexStore::inMemory(const FontIndexStore* source)
{
    const auto empty = [] {
        std::unique_ptr<FontIndexStore> store(new FontIndexStore);
        const int opened = sqlite3_open_v2(
            ":memory:", &store->m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
        if (opened != SQLITE_OK)
            store.reset();
        return store;
    };
    std::unique_ptr<FontIndexStore> store = empty();
    // What cannot be copied is not there: the program runs on an empty index rather than none.
    if (store && source && !copyDatabase(source->m_db, store->m_db))
        store = empty();
    if (!store || store->check() != Health::whole)
        return nullptr;
    return store;
}

std::optional<QString> FontIndexStore::carryAside(const QString& path, std::unique_ptr<FontIndexStore> reader)
{
    // The fresh file is made whole beside the old one before the old one moves: whatever stops on the
    // way, the rows are at one of the two names.
    QTemporaryFile fresh(path + QStringLiteral(".carrying-XXXXXX"));
    if (!fresh.open())
        return std::nullopt;
    fresh.close();
    bool carried = false;
    {
        std::unique_ptr<FontIndexStore> copy(new FontIndexStore);
        const QByteArray freshName = QFile::encodeName(fresh.fileName());
        carried = sqlite3_open_v2(freshName.constData(), &copy->m_db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
            && (!reader || copyDatabase(reader->m_db, copy->m_db));
    }
    reader.reset();
    if (!carried)
        return std::nullopt;
    const std::optional<QString> aside = DataFile::keepAside(path, QStringLiteral("unwritable"));
    if (!aside)
        return std::nullopt;
    moveJournals(path, *aside);
    if (!QFile::rename(fresh.fileName(), path)) {
        moveJournals(*aside, path);
        QFile::rename(*aside, path);
        return std::nullopt;
    }
    fresh.setAutoRemove(false);
    return aside;
}

std::unique_ptr<FontIndexStore> FontIndexStore::open(
    const QString& path, StoreError* error, OpenReport* report, const WriteAccess& writeAccess, PageCheck pageCheck)
{
    // An absolute path can never be taken for a "file:" URI.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString folder = QFileInfo(absolute).absolutePath();
    const WriteAccess mayWrite = writeAccess ? writeAccess : WriteAccess(&mayWriteByDefault);
    OpenReport found;
    StoreError failure { StoreError::Kind::open, {} };
    const auto finish = [&](std::unique_ptr<FontIndexStore> store) {
        if (report)
            *report = found;
        if (!store && error)
            *error = failure;
        if (store)
            store->foldTagsToCanonicalForm(); // tried again at the next opening when it cannot be done now
        return store;
    };

    // Read only first: nothing is written to the file (not even its journal mode) until it is known to be
    // an index of ours that reads whole. What another program made goes aside as it was found.
    Health health = headerHealth(absolute);
    std::unique_ptr<FontIndexStore> reader;
    if (health == Health::whole && QFileInfo(absolute).size() > 0)
        reader = openReader(absolute, health, failure.message, pageCheck);
    // A file that is copied rather than opened in place (read-only, unwritable, on a full disk) is copied
    // whole or not at all: its pages are checked now.
    const bool checksLater = reader && pageCheck == PageCheck::deferred;
    if (checksLater && (health == Health::full || !mayWrite(folder) || !mayWrite(absolute))) {
        if (const Health pages = reader->quickCheck(); pages != Health::whole) {
            health = pages;
            failure.message = reader->lastMessage();
            reader.reset();
        }
    }
    if (health == Health::damaged && failure.message.isEmpty())
        failure.message = tr("le fichier « %1 » n'est pas une base de données lisible").arg(absolute);
    if (health == Health::taken)
        return finish(nullptr);
    const bool there = QFileInfo::exists(absolute) || QFileInfo(absolute).isSymLink();

    // The copy stands for a file it cannot write: the user's edits are refused with the cause, never shown
    // as kept for a session that ends without them.
    const auto copyInMemory = [](const FontIndexStore* source, StoreError::Cause cause, const QString& place) {
        std::unique_ptr<FontIndexStore> copy = inMemory(source);
        if (copy)
            copy->m_refusedEdits = StoreError { StoreError::Kind::step, place, cause };
        return copy;
    };
    // No room on the disk: the file stays as it is (nothing is written to it, nothing set aside), and the
    // program runs on a copy in memory of what reads.
    const auto withoutRoom = [&](const FontIndexStore* source) {
        found.noSpace = folder;
        return finish(copyInMemory(source, StoreError::Cause::noSpace, folder));
    };
    if (health == Health::full)
        return withoutRoom(reader.get());
    // Nothing can be made or moved in the folder: the program runs on a copy in memory of what reads,
    // and says that nothing will be saved.
    if (!mayWrite(folder)) {
        found.readOnly = folder;
        return finish(copyInMemory(reader.get(), StoreError::Cause::savesNothing, folder));
    }
    // Whole but not ours to write (its mode, its owner): every row goes to a fresh file that takes its
    // name, and the file itself aside. When even that cannot be done, the program runs on a copy in memory.
    const auto carried = [&](std::unique_ptr<FontIndexStore> from) {
        found.unwritableCopy = carryAside(absolute, std::move(from));
        return found.unwritableCopy.has_value();
    };
    if (health == Health::damaged) {
        // The file is kept, journals and all, for whoever wants the lists back from it; the index itself is
        // rebuilt anyway.
        found.damagedCopy = DataFile::keepAside(absolute, QStringLiteral("damaged"));
        if (!found.damagedCopy) {
            failure.message = damagedNotSetAside(absolute);
            return finish(nullptr);
        }
        moveJournals(absolute, *found.damagedCopy);
    } else if (there && !mayWrite(absolute) && !carried(std::move(reader))) {
        found.readOnly = absolute;
        return finish(copyInMemory(
            openReader(absolute, health, failure.message).get(), StoreError::Cause::savesNothing, absolute));
    }
    reader.reset();
    std::unique_ptr<FontIndexStore> store = connect(absolute, health, failure.message);
    if (store && checksLater && !found.damagedCopy)
        store->m_pagesUnchecked = true;
    // The reading had room, the writing has none.
    if (!store && health == Health::full) {
        Health read = Health::whole;
        return withoutRoom(found.damagedCopy ? nullptr : openReader(absolute, read, failure.message).get());
    }
    // The access test can miss what the file system refuses: a file that opens read-only all the same.
    if (!store && health == Health::unwritable && !found.unwritableCopy) {
        reader = openReader(absolute, health, failure.message);
        if (!reader || !carried(std::move(reader))) {
            found.readOnly = absolute;
            return finish(copyInMemory(
                openReader(absolute, health, failure.message).get(), StoreError::Cause::savesNothing, absolute));
        }
        store = connect(absolute, health, failure.message);
    }
    return finish(std::move(store));
}

QString FontIndexStore::damagedNotSetAside(const QString& path)
{
    return tr("le fichier « %1 » est endommagé et n'a pas pu être mis de côté.").arg(path);
}

FontIndexStore::Health FontIndexStore::checkPages() const
{
    if (!m_pagesUnchecked)
        return Health::whole;
    const char* file = sqlite3_db_filename(m_db, "main");
    if (!file || !*file)
        return Health::whole;
    std::unique_ptr<FontIndexStore> reader(new FontIndexStore);
    const int opened = sqlite3_open_v2(file, &reader->m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK)
        return healthOf(reader->m_db, opened);
    sqlite3_busy_timeout(reader->m_db, kBusyTimeoutMs);
    return reader->quickCheck();
}

std::optional<FontIndexStore::StoreError> FontIndexStore::replaceDamagedFile(OpenReport& report)
{
    const std::lock_guard lock(m_mutex);
    const QString path = QString::fromUtf8(sqlite3_db_filename(m_db, "main"));
    // Closed as it was found: the close would otherwise fold the journal into the file before it moves.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(std::exchange(m_db, nullptr));
    m_pagesUnchecked = false;
    StoreError failure { StoreError::Kind::open, {} };
    report.damagedCopy = DataFile::keepAside(path, QStringLiteral("damaged"));
    std::unique_ptr<FontIndexStore> fresh;
    Health health = Health::whole;
    if (report.damagedCopy) {
        moveJournals(path, *report.damagedCopy);
        fresh = connect(path, health, failure.message);
    } else {
        failure.message = damagedNotSetAside(path);
    }
    const bool madeFresh = fresh != nullptr;
    if (!fresh)
        fresh = inMemory(nullptr);
    if (fresh)
        m_db = std::exchange(fresh->m_db, nullptr);
    if (madeFresh)
        return std::nullopt;
    // The empty copy saves nothing: an edit made over it is refused as in any copy in memory.
    m_refusedEdits = StoreError { StoreError::Kind::step, QFileInfo(path).absolutePath(),
        health == Health::full ? StoreError::Cause::noSpace : StoreError::Cause::savesNothing };
    if (health == Health::full)
        failure.cause = StoreError::Cause::noSpace;
    return failure;
}

FontIndexStore::~FontIndexStore()
{
    sqlite3_close_v2(m_db);
}

FontIndexStore::Health FontIndexStore::check()
{
    // A file that opens but cannot be written (its mode, or its folder's) would lose every edit.
    if (sqlite3_db_readonly(m_db, "main") == 1)
        return Health::unwritable;
    const int journal = exec(m_db, "PRAGMA journal_mode=WAL;");
    if (journal != SQLITE_OK)
        return healthOf(m_db, journal);
    exec(m_db, "PRAGMA synchronous=NORMAL;");
    return migrate();
}

FontIndexStore::Health FontIndexStore::migrate()
{
    const std::lock_guard lock(m_mutex);
    // A failure here is damage (a table of another form that the schema's statements trip over, which no
    // version of this program wrote) unless another program holds the file.
    // The face records are a cache of the font files: another version's table (other columns, which no
    // save could ever fill, and which the schema's indexes cannot even be made on) is dropped first and
    // made again. The user's lists and the fingerprints stay.
    std::optional<qint64> version = parseDecimal(meta("schema_version").value_or(QStringLiteral("0")));
    // The version before this one lacks only the columns added at the end since: its table gains them,
    // its records read them as not known, and its faces need not all be read again.
    if (version == FontRecordFields::addedColumnsSince
        && SqliteStatement(m_db, "SELECT ps_name FROM fonts LIMIT 0;").isValid()) {
        bool added = exec(m_db, "BEGIN IMMEDIATE;") == SQLITE_OK;
        for (const char* column : FontRecordFields::addedColumns) {
            const std::string probe = std::string("SELECT ") + column + " FROM fonts LIMIT 0;";
            const std::string alter = std::string("ALTER TABLE fonts ADD COLUMN ") + column + " INTEGER;";
            added = added && (SqliteStatement(m_db, probe.c_str()).isValid() || exec(m_db, alter.c_str()) == SQLITE_OK);
        }
        if (added) {
            setMeta("schema_version", QString::number(FontRecordFields::schemaVersion));
            added = exec(m_db, "COMMIT;") == SQLITE_OK;
        }
        if (added)
            version = FontRecordFields::schemaVersion;
        else
            exec(m_db, "ROLLBACK;");
    }
    const bool recordsFit = SqliteStatement(m_db, insertFontStatement()).isValid()
        && SqliteStatement(m_db, "SELECT family, classification FROM fonts LIMIT 0;").isValid();
    const bool current = version == FontRecordFields::schemaVersion && recordsFit;
    // The families go with the records they group; a table of another form (which no version wrote) is
    // a cache too.
    const bool familiesFit = SqliteStatement(m_db, kFamiliesProbe).isValid();
    if (!current || !familiesFit) {
        const int dropped = exec(m_db, "DROP TABLE IF EXISTS record_families;");
        if (dropped != SQLITE_OK)
            return healthOf(m_db, dropped);
    }
    if (!current) {
        const int dropped = exec(m_db, "DROP TABLE IF EXISTS fonts;");
        if (dropped != SQLITE_OK)
            return healthOf(m_db, dropped);
    }
    const int created = exec(m_db, schemaStatements());
    if (created != SQLITE_OK)
        return healthOf(m_db, created);
    for (const auto& [table, probe] : kListProbes) {
        if (!SqliteStatement(m_db, probe).isValid())
            return healthOf(m_db, sqlite3_errcode(m_db));
    }
    if (!current) {
        setMeta("count", QStringLiteral("0"));
        setMeta("schema_version", QString::number(FontRecordFields::schemaVersion));
    }
    return Health::whole;
}

std::optional<QString> FontIndexStore::meta(const char* key) const
{
    return metaOn(m_db, key);
}

void FontIndexStore::setMeta(const char* key, const QString& value)
{
    SqliteStatement insert(m_db, "INSERT OR REPLACE INTO meta(key,value) VALUES(?,?);");
    if (!insert.isValid())
        return;
    insert.bindText(1, QString::fromLatin1(key));
    insert.bindText(2, value);
    insert.step();
}

FontIndexStore::StoreError FontIndexStore::error(StoreError::Kind kind) const
{
    const bool noSpace = isNoSpace(sqlite3_extended_errcode(m_db), sqlite3_system_errno(m_db));
    return StoreError { kind, lastMessage(), noSpace ? StoreError::Cause::noSpace : StoreError::Cause::other };
}

QString FontIndexStore::lastMessage() const
{
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}

double FontIndexStore::now()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::optional<FontIndexStore::StoreError> FontIndexStore::replaceAll(
    const QList<FontRecord>& records, std::optional<qint64> recordedCount, const RecordSources& sources)
{
    const std::lock_guard lock(m_mutex);
    const auto failure = [this](StoreError::Kind kind) {
        StoreError error = this->error(kind);
        if (!sqlite3_get_autocommit(m_db))
            exec(m_db, "ROLLBACK;");
        return error;
    };

    // Prepared before the transaction begins, so a file that is no database reports the statement that
    // cannot be prepared rather than a failed BEGIN.
    SqliteStatement insert(m_db, insertFontStatement());
    if (!insert.isValid())
        return failure(StoreError::Kind::prepare);
    SqliteStatement insertFace(m_db, "INSERT OR REPLACE INTO record_faces VALUES(?,?);");
    SqliteStatement setSource(m_db, "INSERT OR REPLACE INTO meta(key,value) VALUES(?,?);");
    SqliteStatement insertFamily(m_db, "INSERT INTO record_families VALUES(?,?,?,?);");
    if (!insertFace.isValid() || !setSource.isValid() || !insertFamily.isValid())
        return failure(StoreError::Kind::prepare);
    // Without its transaction the delete would commit on its own and a later failure would leave the
    // table half written, so a failed BEGIN or DELETE stops here.
    if (exec(m_db, "BEGIN IMMEDIATE;") != SQLITE_OK)
        return failure(StoreError::Kind::step);
    // A fingerprint stands for the file of its face's record (fingerprintFiles): it goes when that file
    // changes or the face leaves. The files of the records replaced are kept aside for the comparison, in
    // a table of this connection only, which the index file never holds.
    if (exec(m_db, kKeepReplacedFiles) != SQLITE_OK)
        return failure(StoreError::Kind::step);
    if (exec(m_db, "DELETE FROM fonts;") != SQLITE_OK || exec(m_db, "DELETE FROM record_faces;") != SQLITE_OK
        || exec(m_db, "DELETE FROM record_families;") != SQLITE_OK)
        return failure(StoreError::Kind::step);
    for (const FontRecord& record : records) {
        insert.reset();
        bindRecord(insert, record);
        if (insert.step() != SQLITE_DONE)
            return failure(StoreError::Kind::step);
    }
    if (exec(m_db, kDropFingerprintsOfReplacedFiles) != SQLITE_OK)
        return failure(StoreError::Kind::step);
    for (auto it = sources.faceIndices.cbegin(); it != sources.faceIndices.cend(); ++it) {
        insertFace.reset();
        insertFace.bindText(1, it.key());
        insertFace.bindInt64(2, it.value());
        if (insertFace.step() != SQLITE_DONE)
            return failure(StoreError::Kind::step);
    }
    QByteArray positions;
    for (qsizetype i = 0; i < sources.families.size(); ++i) {
        const StoredFamily& family = sources.families[i];
        positions.resize(family.family.faces.size() * kPositionBytes);
        for (qsizetype f = 0; f < family.family.faces.size(); ++f)
            qToLittleEndian<qint32>(family.family.faces[f], positions.data() + f * kPositionBytes);
        insertFamily.reset();
        insertFamily.bindInt64(1, i);
        insertFamily.bindText(2, family.family.name);
        insertFamily.bindBlob(3, positions.constData(), positions.size());
        insertFamily.bindBlob(4, family.searchText.constData(), family.searchText.size());
        if (insertFamily.step() != SQLITE_DONE)
            return failure(StoreError::Kind::step);
    }
    // The stamp, the revision, the families' form, the count and the time describe these records only:
    // they change with them, or not at all.
    for (const auto& [key, value] : { std::pair { "sources_stamp", QString::fromLatin1(sources.stamp) },
             std::pair { "families_form", sources.families.isEmpty() ? QString() : sources.familiesForm },
             std::pair { "extraction_revision", QString::number(sources.revision) },
             std::pair { "indexed_at", QString::number(now(), 'f', QLocale::FloatingPointShortest) },
             std::pair { "count", QString::number(recordedCount.value_or(records.size())) } }) {
        setSource.reset();
        setSource.bindText(1, QString::fromLatin1(key));
        setSource.bindText(2, value);
        if (setSource.step() != SQLITE_DONE)
            return failure(StoreError::Kind::step);
    }
    if (exec(m_db, "COMMIT;") != SQLITE_OK)
        return failure(StoreError::Kind::step);
    return std::nullopt;
}

std::optional<FontIndexStore::FileIdentity> FontIndexStore::FileIdentity::of(const QString& path)
{
    const std::optional<FileStamp> stamp = FileStamp::of(path);
    if (!stamp)
        return std::nullopt;
    return FileIdentity { path, stamp->size, stamp->mtime };
}

FontIndexStore::RecordSources FontIndexStore::recordSources() const
{
    const std::lock_guard lock(m_mutex);
    RecordSources sources;
    readSourcesOn(m_db, sources);
    sources.faceIndices = faceIndicesOn(m_db);
    return sources;
}

std::optional<FontIndexStore::StoreError> FontIndexStore::setSourcesStamp(const QByteArray& stamp)
{
    const std::lock_guard lock(m_mutex);
    return inTransaction([&]() -> std::optional<StoreError> {
        return bindRun(
            "INSERT OR REPLACE INTO meta(key,value) VALUES('sources_stamp',?);", { QString::fromLatin1(stamp) });
    });
}

QList<FontRecord> FontIndexStore::loadAll(RecordSources* sources) const
{
    const std::lock_guard lock(m_mutex);
    qint64 first = 0, last = -1;
    {
        // Each bound on its own: together they would walk every row.
        SqliteStatement bounds(m_db, "SELECT (SELECT min(rowid) FROM fonts), (SELECT max(rowid) FROM fonts);");
        if (bounds.isValid() && bounds.step() == SQLITE_ROW && !bounds.isNull(0)) {
            first = bounds.integer64(0);
            last = bounds.integer64(1);
        }
    }
    // The rows a save writes are numbered from 1 without gaps: one slot per row number, filled where it
    // lies, makes the records in their order without merging parts. Numbers spread far apart (rows that
    // something else wrote) are read on the one connection.
    const quint64 span = last >= first ? quint64(last) - quint64(first) + 1 : 0;
    if (span > quint64(kParallelReadAbove) && span <= quint64(kMaximumReservedRecords)) {
        if (std::optional<QList<FontRecord>> records = loadInParallel(first, qint64(span), sources))
            return std::move(*records);
    }
    QList<FontRecord> records;
    // A guess for the reservation only: the rows read decide the records.
    records.reserve(qsizetype(std::min<quint64>(span, kMaximumReservedRecords)));
    if (sources) {
        *sources = RecordSources();
        readSourcesOn(m_db, *sources);
        sources->faceIndices = faceIndicesOn(m_db);
    }
    SqliteStatement select(m_db, "SELECT * FROM fonts;");
    if (!select.isValid())
        return records;
    // Every column read would take and release the connection's own (recursive) mutex; holding it
    // across the loop makes those re-entries cheap. The store's mutex already keeps other callers out.
    sqlite3_mutex* connection = sqlite3_db_mutex(m_db);
    sqlite3_mutex_enter(connection);
    TextPool pool;
    while (select.step() == SQLITE_ROW)
        records.append(readRecord(select, pool));
    sqlite3_mutex_leave(connection);
    return records;
}

std::optional<QList<FontRecord>> FontIndexStore::loadInParallel(qint64 first, qint64 span, RecordSources* sources) const
{
    // Several read-only connections at once, each over a range of rows, and the sources on others beside
    // them: the store's mutex keeps every writer of this process out meanwhile, so they all read the rows
    // the one connection would.
    QList<FontRecord> records;
    records.reserve(span);
    preferLargePages(records.constData(), size_t(span) * sizeof(FontRecord));
    records.resize(span);
    FontRecord* places = records.data();
    std::vector<char> filled(size_t(span), 0);
    std::atomic<bool> failed = false;
    QList<std::function<void()>> reads;
    RecordSources read;
    if (sources) {
        reads.append([&] {
            const ReadConnection reader(m_db);
            if (!reader.db())
                failed = true;
            else
                readSourcesOn(reader.db(), read);
        });
        reads.append([&] {
            const ReadConnection reader(m_db);
            if (!reader.db())
                failed = true;
            else
                read.faceIndices = faceIndicesOn(reader.db());
        });
    }
    // Many more ranges than readers, each reader taking the next range left: a reader that loses its core
    // to another thread (the check of the pages, the main thread, another program) then holds back one
    // small range, not a sixth of the rows, which the others would wait for at the end.
    const int readers = std::clamp(QThread::idealThreadCount() - 2, 2, kMostReadConnections);
    const qint64 length = std::max<qint64>(kRowsPerReadRange, (span + readers - 1) / readers / kRangesPerReader);
    const qint64 ranges = (span + length - 1) / length;
    std::atomic<qint64> nextRange = 0;
    for (int reader = 0; reader < readers; ++reader) {
        reads.append([&] {
            const ReadConnection connection(m_db);
            if (!connection.db()) {
                failed = true;
                return;
            }
            SqliteStatement select(connection.db(), "SELECT *, rowid FROM fonts WHERE rowid BETWEEN ? AND ?;");
            if (!select.isValid()) {
                failed = true;
                return;
            }
            TextPool pool;
            for (qint64 range = nextRange++; range < ranges && !failed; range = nextRange++) {
                const qint64 start = range * length;
                const qint64 end = std::min(span, start + length);
                select.reset();
                select.bindInt64(1, first + start);
                select.bindInt64(2, first + end - 1);
                int step = SQLITE_ROW;
                while ((step = select.step()) == SQLITE_ROW) {
                    const qint64 slot = select.integer64(kColumnCount) - first;
                    if (slot < start || slot >= end) {
                        failed = true;
                        return;
                    }
                    places[slot] = readRecord(select, pool);
                    filled[size_t(slot)] = 1;
                }
                if (step != SQLITE_DONE)
                    failed = true;
            }
        });
    }
    QtConcurrent::blockingMap(reads, [](const std::function<void()>& run) { run(); });
    if (failed)
        return std::nullopt;
    // Rows deleted since the save leave their slots empty.
    qsizetype kept = 0;
    for (qsizetype slot = 0; slot < span; ++slot) {
        if (!filled[size_t(slot)])
            continue;
        if (kept != slot)
            places[kept] = std::move(places[slot]);
        ++kept;
    }
    records.resize(kept);
    if (sources)
        *sources = std::move(read);
    return records;
}

qint64 FontIndexStore::indexedCount() const
{
    return parseDecimal(meta("count").value_or(QStringLiteral("0"))).value_or(0);
}

FontIndexStore::FingerprintMap FontIndexStore::loadFingerprints() const
{
    const std::lock_guard lock(m_mutex);
    FingerprintMap vectors;
    SqliteStatement select(m_db, "SELECT ps_name, vector FROM fingerprints;");
    if (!select.isValid())
        return vectors;
    while (select.step() == SQLITE_ROW) {
        if (select.isNull(0))
            continue;
        // SQLite hands a zero-length blob back as NULL: such a row is left out like a NULL one.
        const QByteArray bytes = select.blob(1);
        if (bytes.isEmpty())
            continue;
        if (std::optional<QList<float>> vector = FingerprintVector::decode(bytes))
            vectors.insert(select.text(0), std::move(*vector));
    }
    return vectors;
}

FontIndexStore::FingerprintFiles FontIndexStore::fingerprintFiles() const
{
    const std::lock_guard lock(m_mutex);
    return filesByName(
        m_db, "SELECT f.ps_name, r.path, r.size, r.mtime FROM fingerprints f JOIN fonts r ON r.ps_name = f.ps_name;");
}

std::optional<FontIndexStore::StoreError> FontIndexStore::saveFingerprints(
    const FingerprintMap& vectors, const FingerprintMisses& misses, const FingerprintFiles& files)
{
    const std::lock_guard lock(m_mutex);
    return inTransaction([&]() -> std::optional<StoreError> {
        SqliteStatement insert(m_db, "INSERT OR REPLACE INTO fingerprints VALUES(?,?);");
        SqliteStatement otherFile(
            m_db, "SELECT 1 FROM fonts WHERE ps_name=? AND (path IS NOT ? OR size IS NOT ? OR mtime IS NOT ?);");
        SqliteStatement forget(m_db, "DELETE FROM fingerprint_misses WHERE ps_name=?;");
        SqliteStatement miss(m_db, "INSERT OR REPLACE INTO fingerprint_misses VALUES(?,?,?,?);");
        if (!insert.isValid() || !otherFile.isValid() || !forget.isValid() || !miss.isValid())
            return error(StoreError::Kind::prepare);
        for (auto it = vectors.cbegin(); it != vectors.cend(); ++it) {
            const auto file = files.constFind(it.key());
            if (file != files.cend()) {
                otherFile.reset();
                otherFile.bindText(1, it.key());
                otherFile.bindText(2, file->path);
                otherFile.bindInt64(3, file->size);
                otherFile.bindDouble(4, file->mtime);
                const int found = otherFile.step();
                if (found == SQLITE_ROW)
                    continue;
                if (found != SQLITE_DONE)
                    return error(StoreError::Kind::step);
            }
            insert.reset();
            insert.bindText(1, it.key());
            insert.bindBlob(2, it->constData(), it->size() * qsizetype(sizeof(float)));
            if (insert.step() != SQLITE_DONE)
                return error(StoreError::Kind::step);
            forget.reset();
            forget.bindText(1, it.key());
            if (forget.step() != SQLITE_DONE)
                return error(StoreError::Kind::step);
        }
        for (auto it = misses.cbegin(); it != misses.cend(); ++it) {
            miss.reset();
            miss.bindText(1, it.key());
            miss.bindText(2, it->path);
            miss.bindInt64(3, it->size);
            miss.bindDouble(4, it->mtime);
            if (miss.step() != SQLITE_DONE)
                return error(StoreError::Kind::step);
        }
        return std::nullopt;
    });
}

FontIndexStore::FingerprintMisses FontIndexStore::loadFingerprintMisses() const
{
    const std::lock_guard lock(m_mutex);
    return filesByName(m_db, "SELECT ps_name, path, size, mtime FROM fingerprint_misses;");
}

std::optional<FontIndexStore::StoreError> FontIndexStore::keepFingerprintsOf(const QString& engine)
{
    const std::lock_guard lock(m_mutex);
    if (meta("fingerprint_engine") == engine)
        return std::nullopt;
    return inTransaction([&]() -> std::optional<StoreError> {
        SqliteStatement record(m_db, "INSERT OR REPLACE INTO meta(key,value) VALUES('fingerprint_engine',?);");
        if (!record.isValid())
            return error(StoreError::Kind::prepare);
        if (exec(m_db, "DELETE FROM fingerprints;") != SQLITE_OK
            || exec(m_db, "DELETE FROM fingerprint_misses;") != SQLITE_OK)
            return error(StoreError::Kind::step);
        record.bindText(1, engine);
        if (record.step() != SQLITE_DONE)
            return error(StoreError::Kind::step);
        return std::nullopt;
    });
}
