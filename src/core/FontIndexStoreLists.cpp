// The user's lists: favourites, recents, collections, tags and smart collections. Every statement is
// prepared anew for each call; none of these operations reports failure.
#include "core/FontIndexStore.h"

#include "core/SqliteStatement.h"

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
        if (length == 0) {
            repaired.append(kReplacement);
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        for (int k = 1; k < length && end < size; ++k, ++end) {
            const unsigned char next = data[end];
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
                break;
        }
        if (end - i == length)
            repaired.append(bytes.constData() + i, length);
        else
            repaired.append(kReplacement);
        i = end;
    }
    return QString::fromUtf8(repaired);
}

} // namespace

QStringList FontIndexStore::simpleList(const char* sql) const
{
    QStringList list;
    SqliteStatement select(m_db, sql);
    if (!select.isValid())
        return list;
    while (select.step() == SQLITE_ROW) {
        if (!select.isNull(0))
            list.append(select.text(0));
    }
    return list;
}

bool FontIndexStore::bindRun(const char* sql, const QStringList& texts, const QList<double>& reals)
{
    SqliteStatement statement(m_db, sql);
    if (!statement.isValid())
        return false;
    int index = 1;
    for (const QString& text : texts)
        statement.bindText(index++, text);
    for (double real : reals)
        statement.bindDouble(index++, real);
    return statement.step() == SQLITE_DONE;
}

QSet<QString> FontIndexStore::favorites() const
{
    const std::lock_guard lock(m_mutex);
    const QStringList families = simpleList("SELECT family FROM favorites;");
    return QSet<QString>(families.cbegin(), families.cend());
}

void FontIndexStore::setFavorite(const QString& family, bool on)
{
    const std::lock_guard lock(m_mutex);
    if (on)
        bindRun("INSERT OR REPLACE INTO favorites(family,added) VALUES(?,?);", { family }, { now() });
    else
        bindRun("DELETE FROM favorites WHERE family=?;", { family });
}

void FontIndexStore::noteRecent(const QString& family)
{
    const std::lock_guard lock(m_mutex);
    bindRun("INSERT OR REPLACE INTO recents(family,used) VALUES(?,?);", { family }, { now() });
}

QStringList FontIndexStore::recents(int limit) const
{
    const std::lock_guard lock(m_mutex);
    // The limit is the one value written into a statement's text; being an int it cannot carry SQL.
    const QByteArray sql = "SELECT family FROM recents ORDER BY used DESC LIMIT " + QByteArray::number(limit) + ';';
    return simpleList(sql.constData());
}

QList<FontIndexStore::CollectionRow> FontIndexStore::collections() const
{
    const std::lock_guard lock(m_mutex);
    QList<CollectionRow> rows;
    SqliteStatement select(m_db, "SELECT id,name FROM collections ORDER BY sort_order, created;");
    if (!select.isValid())
        return rows;
    while (select.step() == SQLITE_ROW) {
        if (select.isNull(0) || select.isNull(1))
            continue;
        rows.append({ select.text(0), select.text(1) });
    }
    return rows;
}

QString FontIndexStore::createCollection(const QString& name)
{
    const std::lock_guard lock(m_mutex);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    bindRun("INSERT INTO collections(id,name,created,sort_order) VALUES(?,?,?,0);", { id, name }, { now() });
    return id;
}

void FontIndexStore::renameCollection(const QString& id, const QString& name)
{
    const std::lock_guard lock(m_mutex);
    bindRun("UPDATE collections SET name=? WHERE id=?;", { name, id });
}

void FontIndexStore::deleteCollection(const QString& id)
{
    const std::lock_guard lock(m_mutex);
    bindRun("DELETE FROM collections WHERE id=?;", { id });
    bindRun("DELETE FROM collection_items WHERE collection_id=?;", { id });
}

void FontIndexStore::addToCollection(const QString& id, const QStringList& families)
{
    const std::lock_guard lock(m_mutex);
    for (const QString& family : families)
        bindRun("INSERT OR IGNORE INTO collection_items VALUES(?,?);", { id, family });
}

QSet<QString> FontIndexStore::collectionMembers(const QString& id) const
{
    const std::lock_guard lock(m_mutex);
    QSet<QString> members;
    SqliteStatement select(m_db, "SELECT family FROM collection_items WHERE collection_id=?;");
    if (!select.isValid())
        return members;
    select.bindText(1, id);
    while (select.step() == SQLITE_ROW) {
        if (!select.isNull(0))
            members.insert(select.text(0));
    }
    return members;
}

QHash<QString, QSet<QString>> FontIndexStore::tags() const
{
    const std::lock_guard lock(m_mutex);
    QHash<QString, QSet<QString>> tagsByFamily;
    SqliteStatement select(m_db, "SELECT family, tag FROM tags;");
    if (!select.isValid())
        return tagsByFamily;
    while (select.step() == SQLITE_ROW) {
        if (select.isNull(0) || select.isNull(1))
            continue;
        tagsByFamily[select.text(0)].insert(select.text(1));
    }
    return tagsByFamily;
}

void FontIndexStore::setTag(const QString& tag, const QStringList& families, bool add)
{
    const std::lock_guard lock(m_mutex);
    // A failed BEGIN is let through: each statement then commits on its own.
    sqlite3_exec(m_db, "BEGIN;", nullptr, nullptr, nullptr);
    for (const QString& family : families) {
        if (add)
            bindRun("INSERT OR IGNORE INTO tags(family,tag) VALUES(?,?);", { family, tag });
        else
            bindRun("DELETE FROM tags WHERE family=? AND tag=?;", { family, tag });
    }
    commit();
}

void FontIndexStore::renameTag(const QString& oldTag, const QString& newTag)
{
    // Copying a tag onto itself and then deleting the old name would remove the tag everywhere.
    if (oldTag == newTag)
        return;
    const std::lock_guard lock(m_mutex);
    sqlite3_exec(m_db, "BEGIN;", nullptr, nullptr, nullptr);
    bindRun("INSERT OR IGNORE INTO tags(family,tag) SELECT family, ? FROM tags WHERE tag=?;", { newTag, oldTag });
    bindRun("DELETE FROM tags WHERE tag=?;", { oldTag });
    commit();
}

void FontIndexStore::deleteTag(const QString& tag)
{
    const std::lock_guard lock(m_mutex);
    bindRun("DELETE FROM tags WHERE tag=?;", { tag });
}

QList<FontIndexStore::SmartCollectionRow> FontIndexStore::smartCollections() const
{
    const std::lock_guard lock(m_mutex);
    QList<SmartCollectionRow> rows;
    SqliteStatement select(m_db, "SELECT id,name,filters FROM smart_collections ORDER BY created;");
    if (!select.isValid())
        return rows;
    while (select.step() == SQLITE_ROW) {
        if (select.isNull(0) || select.isNull(1) || select.isNull(2))
            continue;
        rows.append({ select.text(0), select.text(1), select.text(2).toUtf8() });
    }
    return rows;
}

bool FontIndexStore::saveSmartCollection(const QString& id, const QString& name, const QByteArray& filters)
{
    const std::lock_guard lock(m_mutex);
    // The id is the upsert key: a known id keeps its creation time, and with it its place in the list.
    return bindRun("INSERT INTO smart_collections(id,name,filters,created) VALUES(?,?,?,?)\n"
            "ON CONFLICT(id) DO UPDATE SET name=excluded.name, filters=excluded.filters;",
        { id, name, repairedUtf8(filters) }, { now() });
}

void FontIndexStore::deleteSmartCollection(const QString& id)
{
    const std::lock_guard lock(m_mutex);
    bindRun("DELETE FROM smart_collections WHERE id=?;", { id });
}
