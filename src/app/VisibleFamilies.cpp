// The search index and the visible families: one cached result per signature.
#include "app/VisibleFamilies.h"

#include "app/Browsing.h"
#include "app/LibraryState.h"
#include "app/SearchIndex.h"
#include "app/UserLists.h"
#include "google/GoogleFontsCatalog.h"
#include "library/FolderLibrary.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <algorithm>

namespace {

// A face whose file path contains this fragment anywhere counts for the adobeFonts selection; a
// family qualifies when any one of its faces does.
const QString kAdobeFontsMarker = QStringLiteral("/CoreSync/plugins/livetype/");

// Keeps the families `keep` accepts in their input order, which every sidebar stage but recents
// passes on unchanged.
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

// Positions index straight into `families` with no bounds check, so they must all be in range;
// compute calls this only when the search index has as many entries as the family list. The result
// follows the positions' order.
QList<FontFamily> familiesAt(const QList<FontFamily>& families, const std::vector<qsizetype>& positions)
{
    QList<FontFamily> kept;
    kept.reserve(qsizetype(positions.size()));
    for (const qsizetype position : positions)
        kept.append(families[position]);
    return kept;
}

bool anyFace(const FontFamily& family, const auto& test)
{
    return std::any_of(family.faces.cbegin(), family.faces.cend(), test);
}

} // namespace

VisibleFamilies::VisibleFamilies(const Browsing& browsing, const LibraryState& library, const UserLists& lists,
    const FolderLibrary& folders, QThreadPool* userInitiatedPool)
    : m_browsing(browsing)
    , m_library(library)
    , m_lists(lists)
    , m_folders(folders)
    , m_userInitiatedPool(userInitiatedPool)
{
    // The same list that builds the signature is walked here to connect each sender's signals to
    // inputsChanged; the fold over `changed` lets one input follow several signals, as the
    // collections do. An input added in inputs() is thus both compared and followed.
    inputs([this](const auto& value, const auto* sender, auto... changed) {
        (connect(sender, changed, this, &VisibleFamilies::inputsChanged), ...);
        return value;
    });
}

template <typename Input> VisibleFamilies::Signature VisibleFamilies::inputs(Input input) const
{
    // Braced initialization fills Signature's fields in declaration order, so each entry must sit
    // where its field does; a misplaced entry would be compared as another field.
    return {
        input(m_browsing.filters(), &m_browsing, &Browsing::filtersChanged),
        input(m_browsing.sidebarSelection(), &m_browsing, &Browsing::sidebarSelectionChanged),
        // Raised at every installation of records, even of as many families as before.
        input(m_library.recordsRevision(), &m_library, &LibraryState::familiesChanged),
        input(m_lists.favoritesRevision(), &m_lists, &UserLists::favoritesChanged),
        input(m_lists.recentsRevision(), &m_lists, &UserLists::recentsChanged),
        // The collections' revision counts their membership; the views follow their list and names too.
        input(m_lists.collectionsRevision(), &m_lists, &UserLists::collectionsChanged,
            &UserLists::collectionCacheChanged),
        input(m_lists.tagsRevision(), &m_lists, &UserLists::tagsByFamilyChanged),
        input(m_lists.smartRevision(), &m_lists, &UserLists::smartCollectionsChanged),
        input(m_folders.revision(), &m_folders, &FolderLibrary::revisionChanged),
        input(m_library.installedCopiesRevision(), &m_library, &LibraryState::installedCopiesChanged),
    };
}

VisibleFamilies::Signature VisibleFamilies::signature() const
{
    // Connects nothing; called at each families() request, so the lists and records appear only as
    // counters and building it stays cheap.
    return inputs([](const auto& value, const auto*, auto...) { return value; });
}

QList<FontFamily> VisibleFamilies::families() const
{
    // Only the last signature and its result are kept; going back to an earlier selection computes
    // again.
    Signature current = signature();
    if (m_cache && m_cache->first == current)
        return m_cache->second;
    QList<FontFamily> families = compute();
    m_cache.emplace(std::move(current), families);
    return families;
}

QList<FontFamily> VisibleFamilies::compute() const
{
    // Counts each cache miss, so tests can check for one pass per change.
    ++m_computations;
    QList<FontFamily> base;
    const QList<FontFamily>& families = m_library.families();
    const SearchIndex& searchIndex = m_library.searchIndex();
    // A search index that does not match the family list cannot say which family an entry is.
    if (!m_browsing.filters().search.isEmpty() && searchIndex.size() == families.size()) {
        base = familiesAt(families, searchIndex.matchingEntries(SearchIndex::needle(m_browsing.filters().search)));
    } else {
        base = families;
    }
    bool ended = false;
    // A stage that ends, for a folder or a smart collection that is no longer listed, gives an
    // empty result rather than all families.
    const QList<FontFamily> selected = sidebarStage(base, ended);
    if (ended)
        return {};
    // The user's filters run over the sidebar's result with includingSearch false; the smart stage
    // passes true for its own filters.
    return apply(m_browsing.filters(), selected, false);
}

QList<FontFamily> VisibleFamilies::sidebarStage(const QList<FontFamily>& base, bool& ended) const
{
    using Kind = SidebarSelection::Kind;
    const SidebarSelection& selection = m_browsing.sidebarSelection();
    switch (selection.kind()) {
    case Kind::all:
        return base;
    case Kind::favorites: {
        return keepFamilies(base, [&](const FontFamily& f) { return m_lists.isFavorite(f.name); });
    }
    case Kind::recents: {
        // Only a name's first place counts: recents ["B", "A", "B"] give B 0 and A 1, so a base of
        // A, B, C keeps A and B and sorts them B, A.
        QHash<QString, qsizetype> position;
        const QStringList& recents = m_lists.recents();
        for (qsizetype i = 0; i < recents.size(); ++i) {
            const QString key = Text::nfc(recents[i]);
            if (!position.contains(key))
                position.insert(key, i);
        }
        QList<FontFamily> kept
            = keepFamilies(base, [&](const FontFamily& f) { return position.contains(Text::nfc(f.name)); });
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
        // Only the representative face's classification is compared; the family's other faces do
        // not count.
        const FontClass fontClass = selection.fontClass();
        return keepFamilies(
            base, [&](const FontFamily& f) { return f.representativeFace().classification == fontClass; });
    }
    case Kind::collection: {
        // The selected key and the stored members are both composed, so members kept in another
        // canonical form still match.
        const QSet<QString> members = Text::nfcSet(m_lists.collectionCache().value(Text::nfc(selection.key())));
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
        const QString prefix = Paths::folderPrefix(GoogleFontsCatalog::installRoot());
        return keepFamilies(base, [&](const FontFamily& f) {
            return anyFace(f, [&](const FontRecord& face) { return face.filePath.startsWith(prefix); });
        });
    }
    case Kind::folder: {
        // A selected folder that is no longer watched ends the stage with nothing rather than
        // falling back to all families.
        const std::optional<WatchedFolder> folder = m_folders.folder(selection.key());
        if (!folder) {
            ended = true;
            return {};
        }
        const QString prefix = Paths::folderPrefix(folder->path);
        // The managed library shows the families its copies of installed faces repeat, as it counts them.
        const QSet<QString> copied
            = folder->isManagedLibrary ? m_library.installedCopyFamilies(folder->id) : QSet<QString>();
        // Families the managed library copied are kept whole; any other family is cut to its faces
        // under the folder. A family of three faces with two under it shows as a family of those
        // two, one with all three keeps the original value, one with none is dropped.
        QList<FontFamily> kept;
        for (const FontFamily& family : base) {
            if (!copied.isEmpty() && copied.contains(Text::nfc(family.name))) {
                kept.append(family);
                continue;
            }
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
        // Composed to match tagsByFamily's NFC keys and tags.
        const QString tag = Text::nfc(selection.key());
        const UserLists::TagMap& tagsByFamily = m_lists.tagsByFamily();
        return keepFamilies(base, [&](const FontFamily& f) {
            const auto it = tagsByFamily.constFind(Text::nfc(f.name));
            return it != tagsByFamily.constEnd() && it->contains(tag);
        });
    }
    case Kind::smart: {
        const QList<SmartCollection>& smartCollections = m_lists.smartCollections();
        const auto it = std::find_if(smartCollections.cbegin(), smartCollections.cend(),
            [&](const SmartCollection& c) { return Text::canonicallyEqual(c.id, selection.key()); });
        if (it == smartCollections.cend()) {
            ended = true;
            return {};
        }
        // The saved filters run over the base with includingSearch set; compute then runs the
        // user's filters over what they kept, so both sets narrow the result.
        return apply(it->filters, base, true);
    }
    }
    return base;
}

const QSet<QString>& VisibleFamilies::duplicateNames() const
{
    // Scanned again only when the records revision moved since the last scan; otherwise the cached
    // set is answered.
    if (!m_duplicateNames || m_duplicateNames->first != m_library.recordsRevision()) {
        const QList<FontRecord>& records = m_library.allRecords();
        QHash<QString, qsizetype> byName;
        QHash<QString, qsizetype> byStyleAndSize;
        // The first pass counts each composed PostScript name and, for faces with a positive file
        // size, each family|style|size key; the second marks the family of every face whose name
        // or key was counted more than once.
        for (const FontRecord& face : records) {
            ++byName[Text::nfc(face.postScriptName)];
            // A face with a file size of zero or less never joins a style match; it can still
            // match by PostScript name.
            if (face.fileSize > 0)
                ++byStyleAndSize[Text::nfc(
                    face.family + QLatin1Char('|') + face.style + QLatin1Char('|') + QString::number(face.fileSize))];
        }
        QSet<QString> names;
        for (const FontRecord& face : records) {
            const bool sharedName = byName.value(Text::nfc(face.postScriptName)) > 1;
            const bool sharedStyle = face.fileSize > 0
                && byStyleAndSize.value(Text::nfc(
                       face.family + QLatin1Char('|') + face.style + QLatin1Char('|') + QString::number(face.fileSize)))
                    > 1;
            // Two "Sans" Bold faces of 1024 bytes each share the key "Sans|Bold|1024", so Sans is
            // marked even with different PostScript names.
            if (sharedName || sharedStyle)
                names.insert(Text::nfc(face.family));
        }
        m_duplicateNames.emplace(m_library.recordsRevision(), std::move(names));
    }
    return m_duplicateNames->second;
}

QList<FontFamily> VisibleFamilies::duplicateFamilies() const
{
    const QSet<QString>& names = duplicateNames();
    // Drawn from all the library's families, not the visible ones, so the sidebar selection and
    // filters do not narrow it.
    return keepFamilies(m_library.families(), [&](const FontFamily& f) { return names.contains(Text::nfc(f.name)); });
}
