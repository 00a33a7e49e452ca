// Tags and smart collections.
#include "app/UserLists.h"

#include "app/LibraryState.h"
#include "app/Notices.h"
#include "core/FontIndexStore.h"
#include "platform/Text.h"

#include <QTextBoundaryFinder>
#include <QUuid>

#include <algorithm>

namespace {

// Counted in grapheme clusters through leadingCharacters, so a letter with combining marks or an
// emoji sequence counts as one character and is never cut in two.
constexpr int kTagLength = 40; // user-perceived characters

// The first `count` grapheme clusters of the text.
QString leadingCharacters(const QString& text, int count)
{
    // Each toNextBoundary steps one cluster forward; when the text ends before `count` clusters,
    // it answers -1 and the whole text comes back, so "abc" with a count of 40 stays "abc".
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
    }
    return text.left(end);
}

} // namespace

// An empty answer is what setTag and renameTag take as no tag at all; the cut to 40 comes after
// the space pass, so the characters are counted on the collapsed text.
QString UserLists::normalizedTag(const QString& tag)
{
    // Composed, as every text is compared and as the store keeps tags.
    QString text = Text::nfc(Text::trimmed(tag));
    // One left-to-right pass: three spaces become two, four become two.
    text.replace(QStringLiteral("  "), QStringLiteral(" "));
    if (text.isEmpty())
        return text;
    return leadingCharacters(text, kTagLength);
}

QList<UserLists::TagCount> UserLists::allTags() const
{
    // The store keeps the tags of a family that has left (a folder no longer watched, a font removed), so
    // they are back when it returns; meanwhile it is not counted, and a tag only such families carry
    // stays listed with none.
    QHash<QString, qint64> countByTag;
    // Every tag of every stored family gets an entry in countByTag, so a family that has left
    // still creates it, only adding 0; with family A present and B gone, a tag on both counts 1.
    for (auto it = m_tagsByFamily.cbegin(); it != m_tagsByFamily.cend(); ++it) {
        const bool present = m_library.familyNamed(it.key()).has_value();
        for (const QString& tag : it.value())
            countByTag[tag] += present ? 1 : 0;
    }
    QList<TagCount> result;
    result.reserve(countByTag.size());
    for (auto it = countByTag.cbegin(); it != countByTag.cend(); ++it)
        result.append({ it.key(), it.value() });
    // Tags that the localized order holds equal keep the relative order they had in the hash.
    std::stable_sort(result.begin(), result.end(),
        [](const TagCount& a, const TagCount& b) { return Text::localizedLess(a.name, b.name); });
    return result;
}

QStringList UserLists::tags(const QString& family) const
{
    // The name is composed to match the NFC keys reloadTags builds; a family with no tags gives an
    // empty list.
    QStringList result = m_tagsByFamily.value(Text::nfc(family)).values();
    Text::sortLocalized(result);
    return result;
}

std::optional<FontIndexStore::StoreError> UserLists::reloadTags()
{
    // Without a store nothing is read and no error is answered, so the shown tags stay as they
    // were.
    const FontIndexStore* indexStore = m_store;
    if (!indexStore)
        return std::nullopt;
    FontIndexStore::ReadError error;
    const QHash<QString, QSet<QString>> stored = indexStore->tags(&error);
    // On a read error the map is left untouched and the caller reports the error.
    if (error)
        return error;
    // Kept with canonical (NFC) names and tags, so that lookups need no second form.
    TagMap tags;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        // Two stored names that compose to the same form fall into one entry, their tag sets
        // united.
        QSet<QString>& familyTags = tags[Text::nfc(it.key())];
        for (const QString& tag : it.value())
            familyTags.insert(Text::nfc(tag));
    }
    setTagsByFamily(tags);
    // The revision rises at every successful reload, even one that reads the same map, so the
    // visible families are worked out again.
    ++m_tagsRevision;
    return std::nullopt;
}

void UserLists::setTag(QString tag, QStringList families, bool add)
{
    // The tag is normalized before the store sees it, so the store, the notice and the shown map
    // use one form; an empty tag or no family ends here with no write and no notice.
    const QString normalized = normalizedTag(tag);
    if (normalized.isEmpty() || families.isEmpty())
        return;
    FontIndexStore* indexStore = writableStore();
    const QString notSaved = add ? tr("Le tag « %1 » n'a pas pu être ajouté.").arg(normalized)
                                 : tr("Le tag « %1 » n'a pas pu être retiré.").arg(normalized);
    // The shown map changes only after the store accepted the write; when it refused,
    // reportFailedWrite shows notSaved and the map keeps its old state.
    if (!indexStore || m_notices.reportFailedWrite(notSaved, indexStore->setTag(normalized, families, add)))
        return;
    const QString key = Text::nfc(normalized);
    bool changed = false;
    // The map is edited in place rather than reread, so only these families change; `changed`
    // records whether any set really gained or lost the tag.
    for (const QString& family : families) {
        const QString familyKey = Text::nfc(family);
        if (add) {
            QSet<QString>& familyTags = m_tagsByFamily[familyKey];
            changed |= !familyTags.contains(key);
            familyTags.insert(key);
            continue;
        }
        const auto it = m_tagsByFamily.find(familyKey);
        if (it == m_tagsByFamily.end())
            continue;
        changed |= it->remove(key);
        // A family left with no tag is taken out of the map, so tagsByFamily holds no empty sets.
        if (it->isEmpty()) {
            m_tagsByFamily.erase(it);
            changed = true;
        }
    }
    if (changed)
        emit tagsByFamilyChanged();
    // The revision rises after every accepted write, whether or not the map changed.
    ++m_tagsRevision;
}

void UserLists::renameTag(QString oldTag, QString newTag)
{
    const QString normalized = normalizedTag(newTag);
    // A new name that normalizes to nothing, or that is canonically equal to the old one, writes
    // nothing and shows no notice.
    if (normalized.isEmpty() || Text::canonicallyEqual(normalized, oldTag))
        return;
    FontIndexStore* indexStore = writableStore();
    if (!indexStore
        || m_notices.reportFailedWrite(
            tr("Le tag « %1 » n'a pas pu être renommé.").arg(oldTag), indexStore->renameTag(oldTag, normalized)))
        return;
    // The whole map is reread rather than edited, since the rename may merge the old tag into an
    // existing one; a failed reread is reported, yet tagRenamed still follows because the store
    // holds the rename.
    m_notices.reportFailedWrite(reloadTags());
    emit tagRenamed(oldTag, normalized);
}

void UserLists::deleteTag(QString tag)
{
    FontIndexStore* indexStore = writableStore();
    if (!indexStore
        || m_notices.reportFailedWrite(
            tr("Le tag « %1 » n'a pas pu être supprimé.").arg(tag), indexStore->deleteTag(tag)))
        return;
    // The signal goes out after the reread is attempted, so listeners that look at the lists see
    // them as reloaded.
    m_notices.reportFailedWrite(reloadTags());
    emit tagDeleted(tag);
}

QString UserLists::smartCollectionName(const QString& id) const
{
    // Ids are compared by canonical equivalence; an id no shown collection has is answered as
    // itself, so the notice still names something.
    for (const SmartCollection& collection : m_smartCollections) {
        if (Text::canonicallyEqual(collection.id, id))
            return collection.name;
    }
    return id;
}

std::optional<FontIndexStore::StoreError> UserLists::reloadSmartCollections()
{
    const FontIndexStore* indexStore = m_store;
    if (!indexStore)
        return std::nullopt;
    FontIndexStore::ReadError error;
    const QList<FontIndexStore::SmartCollectionRow> rows = indexStore->smartCollections(&error);
    if (error)
        return error;
    QList<SmartCollection> collections;
    for (const FontIndexStore::SmartCollectionRow& row : rows) {
        // A row whose filters no longer read stays in the store but is not shown.
        if (const std::optional<Filters> filters = Filters::fromJson(row.filters))
            collections.append({ row.id, row.name, *filters });
    }
    setSmartCollections(collections);
    ++m_smartRevision;
    return std::nullopt;
}

std::optional<QString> UserLists::saveSmartCollection(QString name, Filters filters)
{
    const QString trimmed = Text::trimmed(name);
    if (trimmed.isEmpty())
        return std::nullopt;
    FontIndexStore* indexStore = writableStore();
    if (!indexStore)
        return std::nullopt;
    // The id is made here as a random UUID in upper case without braces, and the store keeps it as
    // given.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (m_notices.reportFailedWrite(tr("La collection intelligente « %1 » n'a pas pu être enregistrée.").arg(trimmed),
            indexStore->saveSmartCollection(id, trimmed, filters.toJson())))
        return std::nullopt;
    m_notices.reportFailedWrite(reloadSmartCollections());
    // The id is answered once the write succeeded, even if the reread fails and the list does not
    // show the collection yet.
    return id;
}

bool UserLists::updateSmartCollection(QString id, Filters filters)
{
    // Found by canonical id; the write then uses the shown collection's own id and name, so only
    // its filters change.
    const auto it = std::find_if(m_smartCollections.cbegin(), m_smartCollections.cend(),
        [&](const SmartCollection& c) { return Text::canonicallyEqual(c.id, id); });
    FontIndexStore* indexStore = m_store;
    // A stale id and a missing store give the same notice and write nothing.
    if (it == m_smartCollections.cend() || !indexStore) {
        m_notices.setNotice(Notices::Notice { tr("La collection n'a pas pu être mise à jour."), true });
        return false;
    }
    // The store replaces the row in place, so the collection keeps its position.
    if (m_notices.reportFailedWrite(tr("La collection intelligente « %1 » n'a pas pu être enregistrée.").arg(it->name),
            indexStore->saveSmartCollection(it->id, it->name, filters.toJson())))
        return false;
    m_notices.reportFailedWrite(reloadSmartCollections());
    return true;
}

void UserLists::renameSmartCollection(QString id, QString name)
{
    const QString trimmed = Text::trimmed(name);
    if (trimmed.isEmpty())
        return;
    // A blank name or an id no shown collection has returns with no write and no notice.
    const auto it = std::find_if(m_smartCollections.cbegin(), m_smartCollections.cend(),
        [&](const SmartCollection& c) { return Text::canonicallyEqual(c.id, id); });
    if (it == m_smartCollections.cend())
        return;
    FontIndexStore* indexStore = writableStore();
    if (!indexStore)
        return;
    // The shown collection's filters are written again under the new name, so a rename leaves the
    // filters as they were.
    if (m_notices.reportFailedWrite(tr("La collection intelligente « %1 » n'a pas pu être renommée.").arg(it->name),
            indexStore->saveSmartCollection(id, trimmed, it->filters.toJson())))
        return;
    m_notices.reportFailedWrite(reloadSmartCollections());
}

void UserLists::deleteSmartCollection(QString id)
{
    FontIndexStore* indexStore = writableStore();
    if (!indexStore
        || m_notices.reportFailedWrite(
            tr("La collection intelligente « %1 » n'a pas pu être supprimée.").arg(smartCollectionName(id)),
            indexStore->deleteSmartCollection(id)))
        return;
    m_notices.reportFailedWrite(reloadSmartCollections());
    emit smartCollectionDeleted(id);
}
