// The search index and the visible families: one cached result per filter signature.
#include "app/AppState.h"

#include "app/LibraryState.h"

#include "google/GoogleFontsCatalog.h"
#include "library/FolderLibrary.h"
#include "platform/Text.h"

#include <algorithm>

namespace {

// A face whose file path contains this segment anywhere counts as an Adobe Fonts face in the
// adobeFonts sidebar stage.
const QString kAdobeFontsMarker = QStringLiteral("/CoreSync/plugins/livetype/");

// Copies the families for which `keep` returns true, in their original order; reserving the full
// size avoids regrowth when most of them pass.
template <typename Keep> QList<FontFamily> keepFamilies(const QList<FontFamily>& families, Keep keep)
{
    QList<FontFamily> kept;
    kept.reserve(families.size());
    for (const FontFamily& family : families) {
        if (keep(family))
            kept.append(family);
    }
    return kept;
}

// Picks families by index in the order of `positions`, so the search's order is kept; every
// position must lie inside `families`, which computeVisibleFamilies ensures by checking that the
// index and the family list have the same size.
QList<FontFamily> familiesAt(const QList<FontFamily>& families, const std::vector<qsizetype>& positions)
{
    QList<FontFamily> kept;
    kept.reserve(qsizetype(positions.size()));
    for (const qsizetype position : positions)
        kept.append(families[position]);
    return kept;
}

// True when at least one face passes `test`; a family with no faces gives false.
bool anyFace(const FontFamily& family, const auto& test)
{
    return std::any_of(family.faces.cbegin(), family.faces.cend(), test);
}

// A folder path as a prefix that only its own contents start with.
QString folderPrefix(const QString& path)
{
    // Example: "/Fonts" becomes "/Fonts/", so "/Fonts Backup/a.ttf" no longer matches while
    // "/Fonts/a.ttf" still does.
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

// Clears every cache derived from the records; visibleFamilies and duplicateNames rebuild theirs
// on their next read.
void AppState::dropRecordCaches()
{
    m_visibleCache.reset();
    m_duplicateNames.reset();
    m_adobeCachedRecords.reset();
    m_adobeStyleFiles.reset();
}

// The favorites, recents and family lists enter only by their size, and collections, tags, smart
// collections and folders by a revision, so an edit that changes neither a size nor a revision
// leaves the cached list in use.
AppState::FilterSignature AppState::filterSignature() const
{
    return { m_filters, m_sidebarSelection, library().families().size(), m_favorites.size(), m_recents.size(),
        m_collectionsRevision, m_tagsRevision, m_smartRevision, folderLibrary().revision() };
}

// One cache entry only: switching back and forth between two filter sets recomputes the list at
// each switch.
QList<FontFamily> AppState::visibleFamilies() const
{
    FilterSignature signature = filterSignature();
    if (m_visibleCache && m_visibleCache->first == signature)
        return m_visibleCache->second;
    QList<FontFamily> families = computeVisibleFamilies();
    m_visibleCache.emplace(std::move(signature), families);
    return families;
}

QList<FontFamily> AppState::computeVisibleFamilies() const
{
    // Counts the cache misses, one per full recomputation.
    ++m_visibleComputations;
    QList<FontFamily> base;
    // A search index that does not match the family list cannot say which family an entry is.
    if (!m_filters.search.isEmpty() && library().searchIndex().size() == library().families().size()) {
        // The search narrows the list first, keeping the index's order; the sidebar stage and the
        // filters then work on that subset.
        base = familiesAt(
            library().families(), library().searchIndex().matchingEntries(SearchIndex::needle(m_filters.search)));
    } else {
        base = library().families();
    }
    // Set by sidebarStage when the selected folder or smart collection no longer exists, so the
    // result is empty rather than the unfiltered list.
    bool ended = false;
    const QList<FontFamily> selected = sidebarStage(base, ended);
    if (ended)
        return {};
    // The user's filters run on what the sidebar kept, with `false` where the smart collection
    // stage passes `true`.
    return apply(m_filters, selected, false);
}

QList<FontFamily> AppState::sidebarStage(const QList<FontFamily>& base, bool& ended) const
{
    using Kind = SidebarSelection::Kind;
    const SidebarSelection& selection = m_sidebarSelection;
    // Every kind returns from its own case; the return after the switch covers a value outside the
    // enumeration.
    switch (selection.kind()) {
    case Kind::all:
        return base;
    case Kind::favorites: {
        return keepFamilies(base, [&](const FontFamily& f) { return isFavorite(f.name); });
    }
    case Kind::recents: {
        // Maps each normalized recent name to its first index, so a name listed twice keeps its
        // earliest place.
        QHash<QString, qsizetype> position;
        for (qsizetype i = 0; i < m_recents.size(); ++i) {
            const QString key = Text::nfc(m_recents[i]);
            if (!position.contains(key))
                position.insert(key, i);
        }
        QList<FontFamily> kept
            = keepFamilies(base, [&](const FontFamily& f) { return position.contains(Text::nfc(f.name)); });
        // Orders by recent index, index 0 first; the stable sort keeps library order among
        // families with equal keys.
        std::stable_sort(kept.begin(), kept.end(), [&](const FontFamily& a, const FontFamily& b) {
            return position.value(Text::nfc(a.name)) < position.value(Text::nfc(b.name));
        });
        return kept;
    }
    case Kind::variable:
        return keepFamilies(base, [](const FontFamily& f) { return containsFlag(f.faces, &FontRecord::isVariable); });
    case Kind::color:
        return keepFamilies(base, [](const FontFamily& f) { return containsFlag(f.faces, &FontRecord::isColor); });
    case Kind::classification: {
        // Only the representative face's class is compared: a family whose other faces have the
        // class but whose representative does not is left out.
        const FontClass fontClass = selection.fontClass();
        return keepFamilies(
            base, [&](const FontFamily& f) { return representativeFace(f).classification == fontClass; });
    }
    case Kind::collection: {
        // A collection missing from the cache gives an empty member set, so no family is shown.
        const QSet<QString> members = Text::nfcSet(m_collectionCache.value(Text::nfc(selection.key())));
        return keepFamilies(base, [&](const FontFamily& f) { return members.contains(Text::nfc(f.name)); });
    }
    case Kind::duplicates: {
        const QSet<QString>& names = duplicateNames();
        return keepFamilies(base, [&](const FontFamily& f) { return names.contains(Text::nfc(f.name)); });
    }
    case Kind::adobeFonts:
        return keepFamilies(base, [](const FontFamily& f) {
            return anyFace(f, [](const FontRecord& face) { return face.filePath.contains(kAdobeFontsMarker); });
        });
    case Kind::googleFonts: {
        // Only the install folder's own contents: a sibling folder whose name merely starts with the
        // install folder's name ("Google Fonts Backup") is not Google Fonts.
        const QString prefix = folderPrefix(googleFontsInstallRoot());
        return keepFamilies(base, [&](const FontFamily& f) {
            return anyFace(f, [&](const FontRecord& face) { return face.filePath.startsWith(prefix); });
        });
    }
    case Kind::folder: {
        // A folder id the folder library no longer holds ends the pipeline with an empty list.
        const std::optional<WatchedFolder> folder = folderLibrary().folder(selection.key());
        if (!folder) {
            ended = true;
            return {};
        }
        const QString prefix = folderPrefix(folder->path);
        QList<FontFamily> kept;
        for (const FontFamily& family : base) {
            // Unlike the other kinds, this stage can trim a family to its faces inside the folder:
            // of four faces, two inside keep a two-face family, four inside keep the original,
            // none drops it.
            FontFamily inside { family.name, {} };
            for (const FontRecord& face : family.faces) {
                if (face.filePath.startsWith(prefix))
                    inside.faces.append(face);
            }
            if (inside.faces.size() == family.faces.size())
                kept.append(family);
            else if (!inside.faces.isEmpty())
                kept.append(std::move(inside));
        }
        return kept;
    }
    case Kind::tag: {
        const QString tag = Text::nfc(selection.key());
        return keepFamilies(base, [&](const FontFamily& f) {
            // A family with no tags is not in the map and is left out; both the family name and
            // the tag are normalized before comparing.
            const auto it = m_tagsByFamily.constFind(Text::nfc(f.name));
            return it != m_tagsByFamily.constEnd() && it->contains(tag);
        });
    }
    case Kind::smart: {
        // Ids are compared canonically; a smart collection that no longer exists ends the pipeline
        // with an empty list.
        const auto it = std::find_if(m_smartCollections.cbegin(), m_smartCollections.cend(),
            [&](const SmartCollection& c) { return Text::canonicallyEqual(c.id, selection.key()); });
        if (it == m_smartCollections.cend()) {
            ended = true;
            return {};
        }
        // The smart collection's own filters run here, and the user's current filters then run on
        // their result, so a family must pass both.
        return apply(it->filters, base, true);
    }
    }
    return base;
}

const QSet<QString>& AppState::duplicateNames() const
{
    // Two passes over all records: the first counts each PostScript name and each family, style
    // and size triple, the second marks the family of any record whose name or triple occurs more
    // than once; the set is built once and kept until dropRecordCaches.
    if (!m_duplicateNames) {
        QHash<QString, qsizetype> byName;
        QHash<QString, qsizetype> byStyleAndSize;
        for (const FontRecord& face : library().allRecords()) {
            ++byName[Text::nfc(face.postScriptName)];
            // A record without a positive size takes part only through its PostScript name, so two
            // size-0 files of the same style are not matched on style.
            if (face.fileSize > 0)
                ++byStyleAndSize[Text::nfc(
                    face.family + QLatin1Char('|') + face.style + QLatin1Char('|') + QString::number(face.fileSize))];
        }
        QSet<QString> names;
        for (const FontRecord& face : library().allRecords()) {
            const bool sharedName = byName.value(Text::nfc(face.postScriptName)) > 1;
            const bool sharedStyle = face.fileSize > 0
                && byStyleAndSize.value(Text::nfc(
                       face.family + QLatin1Char('|') + face.style + QLatin1Char('|') + QString::number(face.fileSize)))
                    > 1;
            // Example: two records named "Foo-Bold" in families A and B put both A and B in the
            // set.
            if (sharedName || sharedStyle)
                names.insert(Text::nfc(face.family));
        }
        m_duplicateNames = std::move(names);
    }
    return *m_duplicateNames;
}

QList<FontFamily> AppState::duplicateFamilies() const
{
    const QSet<QString>& names = duplicateNames();
    // The same test as the duplicates sidebar stage, but over the whole library, with no search,
    // sidebar selection or filters.
    return keepFamilies(library().families(), [&](const FontFamily& f) { return names.contains(Text::nfc(f.name)); });
}

QString AppState::googleFontsInstallRoot()
{
    return GoogleFontsCatalog::installRoot();
}
