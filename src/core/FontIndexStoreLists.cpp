// The user's lists: favourites, recents, collections, tags and smart collections. Every statement is
// prepared anew for each call; every write answers its error, every read reports one when asked. A store
// that saves nothing refuses every edit but the recents, which are a trace of use and not the user's work.
#include "core/FontIndexStore.h"

#include "core/SqliteStatement.h"
#include "platform/Text.h"

#include <QUuid>

#include <sqlite3.h>

namespace {

// UTF-8 text with one U+FFFD in place of each maximal ill-formed subpart (the Unicode practice, which
// QString::fromUtf8 does not follow for truncated sequences: it replaces each of their bytes).
QString repairedUtf8(const QByteArray& bytes)
{
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    QByteArray repaired;
    repaired.reserve(bytes.size());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned char lead = data[i];
        int length = 0;
        // Only the byte after the lead gets a narrowed range: E0 and F0 reject overlong forms, ED
        // rejects the UTF-16 surrogates and F4 rejects code points above U+10FFFF. Later bytes
        // keep 80..BF.
        unsigned char low = 0x80, high = 0xBF; // the range of the byte after the lead
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        }
        // Length 0 covers C0, C1, F5..FF and any stray continuation byte 80..BF. Each of these
        // becomes one replacement, and decoding moves on by one byte.
        if (length == 0) {
            repaired.append(kReplacement);
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        // The loop also stops at the end of the input, so a sequence cut short there yields a
        // single replacement.
        for (int k = 1; k < length && end < size; ++k, ++end) {
            const unsigned char next = data[end];
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
                break;
        }
        // Example: E2 82 41. Lead E2 wants 3 bytes, and 82 fits. Then 41 is below 80, so end stops
        // at i+2 and 2 is not 3: one U+FFFD. Since i becomes end, 41 is then read again as 'A'.
        if (end - i == length)
            repaired.append(bytes.constData() + i, length);
        else
            repaired.append(kReplacement);
        // The byte that broke a sequence is not consumed; it is decoded afresh as a possible lead.
        i = end;
    }
    // The bytes are now well formed, so fromUtf8 has nothing of its own to replace.
    return QString::fromUtf8(repaired);
}

} // namespace

// Reads column 0 of every row as text and skips NULLs. It takes no lock, and each caller shown
// holds m_mutex before calling it. A failed prepare yields an empty list and a prepare error.
QStringList FontIndexStore::simpleList(const char* sql, ReadError* error) const
{
    QStringList list;
    SqliteStatement select(m_db, sql);
    if (!select.isValid()) {
        if (error)
            *error = this->error(StoreError::Kind::prepare);
        return list;
    }
    int step = SQLITE_ROW;
    while ((step = select.step()) == SQLITE_ROW) {
        if (!select.isNull(0))
            list.append(select.text(0));
    }
    // Any end other than SQLITE_DONE discards the rows already read, so a caller never gets half a
    // list.
    if (step != SQLITE_DONE) {
        if (error)
            *error = this->error(StoreError::Kind::read);
        return {};
    }
    return list;
}

// Runs one statement that returns no rows. Texts bind to placeholders 1..n and reals follow at n+1
// onward, so the SQL must list every text parameter before any real one. Example: the favourites
// insert gets family at 1 and now() at 2.
std::optional<FontIndexStore::StoreError> FontIndexStore::bindRun(
    const char* sql, const QStringList& texts, const QList<double>& reals)
{
    SqliteStatement statement(m_db, sql);
    if (!statement.isValid())
        return error(StoreError::Kind::prepare);
    int index = 1;
    for (const QString& text : texts)
        statement.bindText(index++, text);
    for (double real : reals)
        statement.bindDouble(index++, real);
    // A statement that yields a row returns SQLITE_ROW here and is reported as a step error.
    if (statement.step() != SQLITE_DONE)
        return error(StoreError::Kind::step);
    return std::nullopt;
}

// Runs the writes between BEGIN IMMEDIATE and COMMIT. The first error the writes return is passed
// back after a rollback, so the table edits of a call land together or not at all.
std::optional<FontIndexStore::StoreError> FontIndexStore::inTransaction(
    const std::function<std::optional<StoreError>()>& writes)
{
    // IMMEDIATE takes the write lock at once (waiting out the busy timeout), so a lock held elsewhere
    // fails here and not halfway through.
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) != SQLITE_OK)
        return error(StoreError::Kind::step);
    if (std::optional<StoreError> failed = writes()) {
        // The rollback's own result is ignored; the caller learns of the write that failed.
        sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, nullptr);
        return failed;
    }
    if (sqlite3_exec(m_db, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        StoreError failed = error(StoreError::Kind::step);
        // A COMMIT can fail and still leave the transaction open, for example when the database is
        // busy. sqlite3_get_autocommit is zero only then, and the rollback closes it so the next
        // call can begin its own.
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, nullptr);
        return failed;
    }
    return std::nullopt;
}

QSet<QString> FontIndexStore::favorites(ReadError* error) const
{
    const std::lock_guard lock(m_mutex);
    const QStringList families = simpleList("SELECT family FROM favorites;", error);
    // Duplicate families collapse in the set. When the read fails, simpleList's empty list gives
    // an empty set.
    return QSet<QString>(families.cbegin(), families.cend());
}

std::optional<FontIndexStore::StoreError> FontIndexStore::setFavorite(const QString& family, bool on)
{
    const std::lock_guard lock(m_mutex);
    // A non-empty m_refusedEdits is itself the error returned; nothing is written.
    if (m_refusedEdits)
        return m_refusedEdits;
    if (on)
        return bindRun("INSERT OR REPLACE INTO favorites(family,added) VALUES(?,?);", { family }, { now() });
    return bindRun("DELETE FROM favorites WHERE family=?;", { family });
}

std::optional<FontIndexStore::StoreError> FontIndexStore::noteRecent(const QString& family)
{
    const std::lock_guard lock(m_mutex);
    // Each use writes now() as the use time, so the latest use of a family is what recents orders
    // by.
    return bindRun("INSERT OR REPLACE INTO recents(family,used) VALUES(?,?);", { family }, { now() });
}

QStringList FontIndexStore::recents(int limit, ReadError* error) const
{
    const std::lock_guard lock(m_mutex);
    // The limit is the one value written into a statement's text; being an int it cannot carry SQL.
    const QByteArray sql = "SELECT family FROM recents ORDER BY used DESC LIMIT " + QByteArray::number(limit) + ';';
    return simpleList(sql.constData(), error);
}

QList<FontIndexStore::CollectionRow> FontIndexStore::collections(ReadError* error) const
{
    const std::lock_guard lock(m_mutex);
    QList<CollectionRow> rows;
    // Every collection created here has sort_order 0, so among those the creation time decides the
    // order.
    SqliteStatement select(m_db, "SELECT id,name FROM collections ORDER BY sort_order, created;");
    if (!select.isValid()) {
        if (error)
            *error = this->error(StoreError::Kind::prepare);
        return rows;
    }
    int step = SQLITE_ROW;
    while ((step = select.step()) == SQLITE_ROW) {
        // Rows with a NULL id or name are skipped rather than returned empty.
        if (select.isNull(0) || select.isNull(1))
            continue;
        rows.append({ select.text(0), select.text(1) });
    }
    if (step != SQLITE_DONE) {
        if (error)
            *error = this->error(StoreError::Kind::read);
        return {};
    }
    return rows;
}

QString FontIndexStore::createCollection(const QString& name, ReadError* error)
{
    const std::lock_guard lock(m_mutex);
    // The id is an upper-case UUID without braces, made before the refusal check but returned only
    // on success.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    std::optional<StoreError> failed = m_refusedEdits;
    if (!failed)
        failed
            = bindRun("INSERT INTO collections(id,name,created,sort_order) VALUES(?,?,?,0);", { id, name }, { now() });
    if (failed) {
        if (error)
            *error = std::move(failed);
        // On any failure, refusal included, the result is an empty string, which callers can test
        // with isEmpty.
        return {};
    }
    return id;
}

std::optional<FontIndexStore::StoreError> FontIndexStore::renameCollection(const QString& id, const QString& name)
{
    const std::lock_guard lock(m_mutex);
    if (m_refusedEdits)
        return m_refusedEdits;
    // An unknown id updates no row, yet the step still ends in SQLITE_DONE, so no error is
    // reported.
    return bindRun("UPDATE collections SET name=? WHERE id=?;", { name, id });
}

std::optional<FontIndexStore::StoreError> FontIndexStore::deleteCollection(const QString& id)
{
    const std::lock_guard lock(m_mutex);
    if (m_refusedEdits)
        return m_refusedEdits;
    // Both deletes share one transaction. If removing the items fails, the collection row comes
    // back as well.
    return inTransaction([&]() -> std::optional<StoreError> {
        if (std::optional<StoreError> failed = bindRun("DELETE FROM collections WHERE id=?;", { id }))
            return failed;
        return bindRun("DELETE FROM collection_items WHERE collection_id=?;", { id });
    });
}

std::optional<FontIndexStore::StoreError> FontIndexStore::addToCollection(
    const QString& id, const QStringList& families)
{
    const std::lock_guard lock(m_mutex);
    if (m_refusedEdits)
        return m_refusedEdits;
    return inTransaction([&]() -> std::optional<StoreError> {
        for (const QString& family : families) {
            if (std::optional<StoreError> failed
                = bindRun("INSERT OR IGNORE INTO collection_items VALUES(?,?);", { id, family }))
                return failed;
        }
        return std::nullopt;
    });
}

QSet<QString> FontIndexStore::collectionMembers(const QString& id, ReadError* error) const
{
    const std::lock_guard lock(m_mutex);
    QSet<QString> members;
    SqliteStatement select(m_db, "SELECT family FROM collection_items WHERE collection_id=?;");
    if (!select.isValid()) {
        if (error)
            *error = this->error(StoreError::Kind::prepare);
        return members;
    }
    // An unknown id matches no row and gives an empty set with no error.
    select.bindText(1, id);
    int step = SQLITE_ROW;
    while ((step = select.step()) == SQLITE_ROW) {
        if (!select.isNull(0))
            members.insert(select.text(0));
    }
    if (step != SQLITE_DONE) {
        if (error)
            *error = this->error(StoreError::Kind::read);
        return {};
    }
    return members;
}

QHash<QString, QSet<QString>> FontIndexStore::tags(ReadError* error) const
{
    const std::lock_guard lock(m_mutex);
    // Only families with at least one tag appear as keys.
    QHash<QString, QSet<QString>> tagsByFamily;
    SqliteStatement select(m_db, "SELECT family, tag FROM tags;");
    if (!select.isValid()) {
        if (error)
            *error = this->error(StoreError::Kind::prepare);
        return tagsByFamily;
    }
    int step = SQLITE_ROW;
    while ((step = select.step()) == SQLITE_ROW) {
        if (select.isNull(0) || select.isNull(1))
            continue;
        tagsByFamily[select.text(0)].insert(select.text(1));
    }
    if (step != SQLITE_DONE) {
        if (error)
            *error = this->error(StoreError::Kind::read);
        return {};
    }
    return tagsByFamily;
}

std::optional<FontIndexStore::StoreError> FontIndexStore::setTag(
    const QString& tag, const QStringList& families, bool add)
{
    // Tag and families are stored in NFC, so the same name typed in composed or decomposed form is
    // one tag. The normalising is done before the lock is taken.
    const QString canonicalTag = Text::nfc(tag);
    const std::lock_guard lock(m_mutex);
    if (m_refusedEdits)
        return m_refusedEdits;
    return inTransaction([&]() -> std::optional<StoreError> {
        for (const QString& family : families) {
            const QStringList row { Text::nfc(family), canonicalTag };
            // Removing deletes only the exact pair; a failure for any family rolls back the
            // changes to all of them.
            const std::optional<StoreError> failed = add
                ? bindRun("INSERT OR IGNORE INTO tags(family,tag) VALUES(?,?);", row)
                : bindRun("DELETE FROM tags WHERE family=? AND tag=?;", row);
            if (failed)
                return failed;
        }
        return std::nullopt;
    });
}

std::optional<FontIndexStore::StoreError> FontIndexStore::renameTag(const QString& oldTag, const QString& newTag)
{
    const QString from = Text::nfc(oldTag);
    const QString to = Text::nfc(newTag);
    // Copying a tag onto itself and then deleting the old name would remove the tag everywhere.
    if (from == to)
        return std::nullopt;
    const std::lock_guard lock(m_mutex);
    if (m_refusedEdits)
        return m_refusedEdits;
    return inTransaction([&]() -> std::optional<StoreError> {
        if (std::optional<StoreError> failed
            = bindRun("INSERT OR IGNORE INTO tags(family,tag) SELECT family, ? FROM tags WHERE tag=?;", { to, from }))
            return failed;
        return bindRun("DELETE FROM tags WHERE tag=?;", { from });
    });
}

std::optional<FontIndexStore::StoreError> FontIndexStore::deleteTag(const QString& tag)
{
    const std::lock_guard lock(m_mutex);
    if (m_refusedEdits)
        return m_refusedEdits;
    // The name is normalised so that a decomposed spelling still removes the stored composed row.
    return bindRun("DELETE FROM tags WHERE tag=?;", { Text::nfc(tag) });
}

std::optional<FontIndexStore::StoreError> FontIndexStore::foldTagsToCanonicalForm()
{
    const std::lock_guard lock(m_mutex);
    QList<std::pair<QString, QString>> decomposed;
    {
        // The read runs to the end inside its own scope, and the statement ends before any write,
        // so rows are never changed under a running select.
        SqliteStatement select(m_db, "SELECT family, tag FROM tags;");
        if (!select.isValid())
            return error(StoreError::Kind::prepare);
        int step = SQLITE_ROW;
        while ((step = select.step()) == SQLITE_ROW) {
            if (select.isNull(0) || select.isNull(1))
                continue;
            const QString family = select.text(0);
            const QString tag = select.text(1);
            // Example: a tag stored as "e" plus a combining acute differs from its NFC "é", so
            // that row is queued for folding.
            if (Text::nfc(family) != family || Text::nfc(tag) != tag)
                decomposed.append({ family, tag });
        }
        if (step != SQLITE_DONE)
            return error(StoreError::Kind::read);
    }
    // When nothing needs folding, no transaction is opened at all.
    if (decomposed.isEmpty())
        return std::nullopt;
    return inTransaction([&]() -> std::optional<StoreError> {
        for (const auto& [family, tag] : std::as_const(decomposed)) {
            // Onto the composed row: one that is there already takes this one in.
            if (std::optional<StoreError> failed
                = bindRun("INSERT OR IGNORE INTO tags(family,tag) VALUES(?,?);", { Text::nfc(family), Text::nfc(tag) }))
                return failed;
            if (std::optional<StoreError> failed
                = bindRun("DELETE FROM tags WHERE family=? AND tag=?;", { family, tag }))
                return failed;
        }
        return std::nullopt;
    });
}

QList<FontIndexStore::SmartCollectionRow> FontIndexStore::smartCollections(ReadError* error) const
{
    const std::lock_guard lock(m_mutex);
    QList<SmartCollectionRow> rows;
    SqliteStatement select(m_db, "SELECT id,name,filters FROM smart_collections ORDER BY created;");
    if (!select.isValid()) {
        if (error)
            *error = this->error(StoreError::Kind::prepare);
        return rows;
    }
    int step = SQLITE_ROW;
    while ((step = select.step()) == SQLITE_ROW) {
        if (select.isNull(0) || select.isNull(1) || select.isNull(2))
            continue;
        // The filters column is read as text and handed back as its UTF-8 bytes.
        rows.append({ select.text(0), select.text(1), select.text(2).toUtf8() });
    }
    if (step != SQLITE_DONE) {
        if (error)
            *error = this->error(StoreError::Kind::read);
        return {};
    }
    return rows;
}

std::optional<FontIndexStore::StoreError> FontIndexStore::saveSmartCollection(
    const QString& id, const QString& name, const QByteArray& filters)
{
    const std::lock_guard lock(m_mutex);
    if (m_refusedEdits)
        return m_refusedEdits;
    // The id is the upsert key: a known id keeps its creation time, and with it its place in the list.
    return bindRun("INSERT INTO smart_collections(id,name,filters,created) VALUES(?,?,?,?)\n"
                   "ON CONFLICT(id) DO UPDATE SET name=excluded.name, filters=excluded.filters;",
        { id, name, repairedUtf8(filters) }, { now() });
}

std::optional<FontIndexStore::StoreError> FontIndexStore::deleteSmartCollection(const QString& id)
{
    const std::lock_guard lock(m_mutex);
    if (m_refusedEdits)
        return m_refusedEdits;
    // An unknown id deletes nothing and is not an error.
    return bindRun("DELETE FROM smart_collections WHERE id=?;", { id });
}
