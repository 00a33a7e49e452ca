/*
 * Builds the sidebar's sections from the shared parts in sections(), keeps them in m_sections, and
 * exposes them as a two-level item model with one column. Each index encodes its place in
 * internalId: zero marks a section header, whose row is its section position, and any other value
 * is a child row's section position plus one. index, parent, row and section decode positions from
 * that value without pointers. Every change signal of the parts runs refresh, which rebuilds all
 * sections and emits per-section dataChanged when sections and selections keep their order, or
 * resets the model otherwise. data recomputes watched-folder rows' symbol and help detail from the
 * disk on each call.
 */
#include "ui/sidebar/SidebarModel.h"

#include "app/AdobeFontsState.h"
#include "app/CountTexts.h"
#include "app/Filters.h"
#include "app/GoogleFontsState.h"
#include "app/LibraryState.h"
#include "app/UserLists.h"
#include "core/FontClass.h"
#include "library/FolderLibrary.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Section headers have internal id 0; a row's internal id is its section's position plus one.
constexpr quintptr kHeaderId = 0;

struct ClassSymbol {
    FontClass fontClass;
    const char* symbol;
};

// The table's order is the order of the classification rows, and a class absent from it gets no
// row.
constexpr ClassSymbol kClassSymbols[] = {
    { FontClass::sans, "character" },
    { FontClass::serif, "character.book.closed" },
    { FontClass::slab, "square.text.square" },
    { FontClass::mono, "chevron.left.forwardslash.chevron.right" },
    { FontClass::script, "signature" },
    { FontClass::display, "textformat.size.larger" },
    { FontClass::decorative, "sparkles" },
};

// Builds a row of kind fixed with no help texts, no folder and no folder note.
SidebarModel::Row fixedRow(
    const SidebarSelection& selection, const QString& title, const char* symbol, std::optional<qint64> count)
{
    SidebarModel::Row row;
    row.kind = SidebarModel::RowKind::fixed;
    row.selection = selection;
    row.title = title;
    row.symbol = QLatin1String(symbol);
    row.count = count;
    return row;
}

} // namespace

// m_parts is declared before m_sections, so the moved-in parts exist by the time sections reads
// them here.
SidebarModel::SidebarModel(SidebarParts parts, QObject* parent)
    : QAbstractItemModel(parent)
    , m_parts(std::move(parts))
    , m_sections(sections(m_parts))
{
    // Each of these signals runs a full rebuild through refresh, so several signals in a row mean
    // several rebuilds.
    const auto follow = [this] { refresh(); };
    connect(&m_parts.library, &LibraryState::familiesChanged, this, follow);
    connect(&m_parts.library, &LibraryState::allRecordsChanged, this, follow);
    connect(&m_parts.library, &LibraryState::isIndexingChanged, this, follow);
    connect(&m_parts.library, &LibraryState::installedCopiesChanged, this, follow);
    connect(&m_parts.userLists, &UserLists::listsRead, this, follow);
    connect(&m_parts.userLists, &UserLists::favoritesChanged, this, follow);
    connect(&m_parts.userLists, &UserLists::recentsChanged, this, follow);
    connect(&m_parts.google, &GoogleFontsState::googleInstalledFamiliesChanged, this, follow);
    connect(&m_parts.adobe, &AdobeFontsState::adobeLibraryChanged, this, follow);
    connect(&m_parts.userLists, &UserLists::collectionsChanged, this, follow);
    connect(&m_parts.userLists, &UserLists::collectionCacheChanged, this, follow);
    connect(&m_parts.userLists, &UserLists::smartCollectionsChanged, this, follow);
    connect(&m_parts.userLists, &UserLists::tagsByFamilyChanged, this, follow);
    connect(&m_parts.folderLibrary, &FolderLibrary::foldersChanged, this, follow);
    connect(&m_parts.folderLibrary, &FolderLibrary::awayChanged, this, follow);
}

QList<SidebarModel::Section> SidebarModel::sections(const SidebarParts& parts)
{
    QList<Section> result;
    // Counts of the library's faces are left out until it is known: a zero would be wrong.
    const bool known = parts.library.isLibraryKnown();
    // An unknown library turns the count into nullopt, so CountRole returns an invalid value and
    // the delegate draws no number.
    const auto ofLibrary = [known](qint64 count) { return known ? std::optional<qint64>(count) : std::nullopt; };
    // So are the counts of the user's lists, and their sections come with their rows, never before them.
    const bool listsKnown = parts.userLists.areKnown();
    const auto ofLists
        = [listsKnown](qint64 count) { return listsKnown ? std::optional<qint64>(count) : std::nullopt; };

    // The library section's three rows always exist; favourites and recents take their counts from
    // the lists' flag, not the library's.
    Section library { SectionId::library, tr("Bibliothèque"), {}, {} };
    library.rows = {
        fixedRow(SidebarSelection::all(), tr("Toutes les polices"), "books.vertical",
            ofLibrary(parts.library.families().size())),
        fixedRow(SidebarSelection::favorites(), tr("Favoris"), "star", ofLists(parts.userLists.favorites().size())),
        fixedRow(SidebarSelection::recents(), tr("Récentes"), "clock", ofLists(parts.userLists.recents().size())),
    };
    result.append(library);

    // The two sources are proper names, the same in every language.
    Section sources { SectionId::sources, tr("Sources"), {}, {} };
    // Source counts are shown whether or not the library or lists are known.
    sources.rows = {
        fixedRow(SidebarSelection::adobeFonts(), QStringLiteral("Adobe Fonts"), "a.square",
            parts.adobe.adobeActiveFamilyCount()),
        fixedRow(SidebarSelection::googleFonts(), QStringLiteral("Google Fonts"), "g.square",
            parts.google.googleInstalledFamilies().size()),
    };
    result.append(sources);

    // Giving the header a non-null TextKey is what makes hasAddButton true for this section.
    Section folders { SectionId::folders, tr("Dossiers surveillés"),
        TextKey { "SidebarModel", QT_TRANSLATE_NOOP("SidebarModel", "Surveiller un dossier de polices…") }, {} };
    for (const WatchedFolder& folder : parts.folderLibrary.folders()) {
        Row row;
        row.kind = RowKind::folder;
        row.selection = SidebarSelection::folder(folder.id);
        row.title = folderTitle(folder);
        row.count = ofLibrary(parts.library.familyCount(folder.id));
        // A non-empty help title is what gives each folder row a hover host in the list.
        row.helpTitle = row.title;
        row.folder = folder;
        // A note is kept only when at least one installed copy was left out, and withFolderLook
        // puts it on its own line under the path.
        if (const qint64 leftOut = parts.library.installedCopyCount(folder.id); leftOut > 0)
            row.folderNote = CountTexts::installedCopiesLeftOut(leftOut);
        // The look is computed here for the stored row, and data computes it again from the disk
        // on every query.
        row = withFolderLook(parts.folderLibrary, row);
        folders.rows.append(row);
    }
    result.append(folders);

    const LibraryState::LibraryCounts counts = parts.library.counts();
    Section classes { SectionId::classification, tr("Classement"), {}, {} };
    for (const ClassSymbol& entry : kClassSymbols) {
        Row row;
        row.kind = RowKind::classification;
        row.selection = SidebarSelection::classification(entry.fontClass);
        row.title = FontClasses::label(entry.fontClass);
        row.symbol = QLatin1String(entry.symbol);
        // A class with no entry in the counts shows zero, but only once the library is known.
        const auto found = counts.byClass.find(entry.fontClass);
        row.count = ofLibrary(found == counts.byClass.end() ? 0 : found->second);
        classes.rows.append(row);
    }
    result.append(classes);

    Section technical { SectionId::technical, tr("Techniques"), {}, {} };
    technical.rows = {
        fixedRow(SidebarSelection::variable(), tr("Variables"), "slider.horizontal.3", ofLibrary(counts.variable)),
        fixedRow(SidebarSelection::color(), tr("Polices couleur"), "paintpalette", ofLibrary(counts.color)),
        fixedRow(SidebarSelection::duplicates(), tr("Doublons et conflits"), "doc.on.doc", std::nullopt),
    };
    result.append(technical);
    // While the lists are unknown, the smart collection, collection and tag sections are all left
    // out, so their later arrival changes the section count and resets the model.
    if (!listsKnown)
        return result;

    // Smart collections and tags get a section only when there are some, while the collections
    // section always appears with its add button.
    if (!parts.userLists.smartCollections().isEmpty()) {
        Section smart { SectionId::smartCollections, tr("Collections intelligentes"), {}, {} };
        for (const SmartCollection& collection : parts.userLists.smartCollections()) {
            Row row;
            row.kind = RowKind::smartCollection;
            row.selection = SidebarSelection::smart(collection.id);
            row.title = collection.name;
            row.symbol = QStringLiteral("gearshape.2");
            row.helpTitle = collection.name;
            row.helpDetail = Filters::summary(collection.filters);
            smart.rows.append(row);
        }
        result.append(smart);
    }

    Section collections { SectionId::collections, tr("Collections"),
        TextKey { "SidebarModel", QT_TRANSLATE_NOOP("SidebarModel", "Nouvelle collection") }, {} };
    for (const UserLists::Collection& collection : parts.userLists.collections()) {
        Row row;
        row.kind = RowKind::collection;
        row.selection = SidebarSelection::collection(collection.id);
        row.title = collection.name;
        row.symbol = QStringLiteral("rectangle.stack");
        // The cache is looked up under the NFC form of the id, and a collection missing from it
        // shows a count of zero rather than none.
        const auto members = parts.userLists.collectionCache().constFind(Text::nfc(collection.id));
        row.count = members == parts.userLists.collectionCache().constEnd() ? 0 : members->size();
        collections.rows.append(row);
    }
    result.append(collections);

    const QList<UserLists::TagCount> tags = parts.userLists.allTags();
    if (!tags.isEmpty()) {
        Section tagSection { SectionId::tags, tr("Tags"), {}, {} };
        for (const UserLists::TagCount& tag : tags) {
            Row row;
            row.kind = RowKind::tag;
            row.selection = SidebarSelection::tag(tag.name);
            row.title = tag.name;
            row.symbol = QStringLiteral("tag");
            row.count = tag.count;
            tagSection.rows.append(row);
        }
        result.append(tagSection);
    }
    return result;
}

QString SidebarModel::folderTitle(const WatchedFolder& folder)
{
    // The managed library is titled the same wherever its folder lies.
    if (folder.isManagedLibrary)
        return tr("Bibliothèque Glyphora");
    // The last component of the path read as a folder: a trailing "/" does not leave it empty.
    const QString clean = QDir::cleanPath(folder.path);
    // For example "/data/Fonts/" cleans to "/data/Fonts" and gives "Fonts"; "/" has an empty file
    // name, so the cleaned path itself becomes the title.
    const QString name = QFileInfo(clean).fileName();
    return name.isEmpty() ? clean : name;
}

bool SidebarModel::folderAvailable(const FolderLibrary& library, const WatchedFolder& folder)
{
    const QFileInfo info(folder.path);
    // isAway is checked too, so a folder the library marked away is unavailable even if a
    // directory stands at its path.
    return info.exists() && info.isDir() && !library.isAway(folder.id);
}

SidebarModel::Row SidebarModel::withFolderLook(const FolderLibrary& library, Row row)
{
    // Rows without a folder come back unchanged.
    if (!row.folder)
        return row;
    const bool exists = folderAvailable(library, *row.folder);
    // The managed library keeps its own symbol even while its folder is missing.
    if (row.folder->isManagedLibrary)
        row.symbol = QStringLiteral("tray.full");
    else
        row.symbol = exists ? QStringLiteral("folder") : QStringLiteral("questionmark.folder");
    // A missing folder's detail wraps its path in the not-found text, and any folder note follows
    // on the next line.
    row.helpDetail = exists ? row.folder->path : tr("Dossier introuvable : %1").arg(row.folder->path);
    if (!row.folderNote.isEmpty())
        row.helpDetail += QLatin1Char('\n') + row.folderNote;
    return row;
}

const SidebarModel::Row* SidebarModel::row(const QModelIndex& index) const
{
    // Headers, invalid indices and indices from another model all give null.
    if (!index.isValid() || index.model() != this || index.internalId() == kHeaderId)
        return nullptr;
    // Decoding internalId: a value of 3 means section position 2.
    const qsizetype sectionPosition = static_cast<qsizetype>(index.internalId() - 1);
    // A position past the current sections or rows gives null instead of reading out of range.
    if (sectionPosition >= m_sections.size() || index.row() >= m_sections.at(sectionPosition).rows.size())
        return nullptr;
    return &m_sections.at(sectionPosition).rows.at(index.row());
}

const SidebarModel::Section* SidebarModel::section(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    const qsizetype position
        = index.internalId() == kHeaderId ? index.row() : static_cast<qsizetype>(index.internalId() - 1);
    return position < m_sections.size() ? &m_sections.at(position) : nullptr;
}

QModelIndex SidebarModel::sectionIndex(SectionId id) const
{
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        if (m_sections.at(i).id == id)
            return createIndex(static_cast<int>(i), 0, kHeaderId);
    }
    return {};
}

QModelIndex SidebarModel::indexOf(const SidebarSelection& selection) const
{
    for (qsizetype s = 0; s < m_sections.size(); ++s) {
        const QList<Row>& rows = m_sections.at(s).rows;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            if (rows.at(r).selection == selection)
                return createIndex(static_cast<int>(r), 0, static_cast<quintptr>(s + 1));
        }
    }
    return {};
}

void SidebarModel::refresh()
{
    // Builds the whole section list anew each time, then chooses between an in-place update and a
    // reset.
    QList<Section> fresh = sections(m_parts);
    // A different number of sections, a different id at a position, or a row whose selection
    // changed would leave existing indices pointing at other items, so the view must reset.
    if (!sameShape(fresh, m_sections)) {
        beginResetModel();
        m_sections = std::move(fresh);
        endResetModel();
        return;
    }
    // With the same shape, indices stay valid, so the new sections replace the old in place. Every
    // header and every section's full row range is reported changed, including ones whose data did
    // not change.
    m_sections = std::move(fresh);
    for (qsizetype s = 0; s < m_sections.size(); ++s) {
        const QModelIndex header = createIndex(static_cast<int>(s), 0, kHeaderId);
        emit dataChanged(header, header);
        const int rows = static_cast<int>(m_sections.at(s).rows.size());
        // An empty section gets only its header's signal, since index(0, 0, header) would be
        // invalid there.
        if (rows > 0)
            emit dataChanged(index(0, 0, header), index(rows - 1, 0, header));
    }
}

// Compares only section ids, row counts and row selections; titles, counts, symbols and help texts
// may all differ between two lists of the same shape.
bool SidebarModel::sameShape(const QList<Section>& a, const QList<Section>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype s = 0; s < a.size(); ++s) {
        if (a.at(s).id != b.at(s).id || a.at(s).rows.size() != b.at(s).rows.size())
            return false;
        for (qsizetype r = 0; r < a.at(s).rows.size(); ++r) {
            if (!(a.at(s).rows.at(r).selection == b.at(s).rows.at(r).selection))
                return false;
        }
    }
    return true;
}

QModelIndex SidebarModel::index(int row, int column, const QModelIndex& parent) const
{
    // Only column 0 exists, and negative rows give an invalid index.
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < m_sections.size() ? createIndex(row, 0, kHeaderId) : QModelIndex();
    // Only a header can be a parent, so rows never have children.
    if (parent.internalId() != kHeaderId || parent.row() >= m_sections.size())
        return {};
    if (row >= m_sections.at(parent.row()).rows.size())
        return {};
    // A child row's internalId is its section position plus one, which is what parent and row
    // decode later.
    return createIndex(row, 0, static_cast<quintptr>(parent.row() + 1));
}

QModelIndex SidebarModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == kHeaderId)
        return {};
    // The parent header's row is the child's internalId minus one.
    return createIndex(static_cast<int>(child.internalId() - 1), 0, kHeaderId);
}

int SidebarModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return static_cast<int>(m_sections.size());
    // Rows and out-of-range headers have no children.
    if (parent.internalId() != kHeaderId || parent.column() != 0 || parent.row() >= m_sections.size())
        return 0;
    return static_cast<int>(m_sections.at(parent.row()).rows.size());
}

int SidebarModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant SidebarModel::data(const QModelIndex& index, int role) const
{
    // Rows are tried first; when row() gives null, the index is treated as a header or is invalid.
    if (const Row* stored = row(index)) {
        // Folder rows look at the disk again each time they are drawn.
        const Row current = stored->kind == RowKind::folder ? withFolderLook(m_parts.folderLibrary, *stored) : *stored;
        switch (role) {
        case Qt::DisplayRole:
            return current.title;
        case SymbolRole:
            return current.symbol;
        case CountRole:
            // A row without a count gives an invalid QVariant, which the delegate takes as no
            // count to draw.
            return current.count ? QVariant(*current.count) : QVariant();
        case SelectionRole:
            return QVariant::fromValue(current.selection);
        case IsSectionRole:
            return false;
        case SectionIdRole:
            // section(index) cannot be null here, because row() has already checked the same
            // section position.
            return QVariant::fromValue(section(index)->id);
        case RowKindRole:
            return QVariant::fromValue(current.kind);
        case HelpTitleRole:
            return current.helpTitle;
        case HelpDetailRole:
            return current.helpDetail;
        default:
            return {};
        }
    }
    const Section* header = section(index);
    if (!header)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return header->title;
    case IsSectionRole:
        return true;
    case SectionIdRole:
        return QVariant::fromValue(header->id);
    case HelpTitleRole:
        // A header's help title is its add button's hover text, empty when it has no button.
        return header->addHelp.text();
    default:
        return {};
    }
}

Qt::ItemFlags SidebarModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Headers only name their section; rows start no drag and take no drop.
    if (index.internalId() == kHeaderId)
        return Qt::ItemIsEnabled;
    // ItemNeverHasChildren tells the view it need not ask rows for children.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
