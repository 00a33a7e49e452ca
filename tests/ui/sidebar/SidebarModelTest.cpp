/*
 * Checks the sidebar model built from the application state in two forms. One is the flat list of
 * sections from the static SidebarModel::sections(), turned to text by describe(). The other is a
 * live SidebarModel queried through indexOf(), sectionIndex() and its custom roles. The tests
 * cover which sections and rows appear, with their counts, symbols, selections and hover texts.
 * They also check how the live model reacts to list changes, folders deleted from disk and rescans
 * that find a folder away. Folder titles, symbol availability and the trimming of names typed in
 * the sidebar are checked on their own.
 */
#include "ui/sidebar/SidebarModel.h"
#include "app/UserLists.h"

#include "library/MigrationManifest.h"
#include "ui/sidebar/Sidebar.h"
#include "ui/widgets/Symbols.h"

#include "Eventually.h"
#include "SidebarFixture.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

using namespace sidebar_test;
using SectionId = SidebarModel::SectionId;

namespace {

// One row as the sidebar shows it: "title | symbol | count" ("-" for no count).
QString describe(const SidebarModel::Row& row)
{
    // A row whose count is empty shows "-", which tells "no count" apart from a count of 0. For
    // example, "Favoris | star | 1".
    return row.title + QStringLiteral(" | ") + row.symbol + QStringLiteral(" | ")
        + (row.count ? QString::number(*row.count) : QStringLiteral("-"));
}

QStringList describe(const SidebarModel::Section& section)
{
    QStringList rows;
    for (const SidebarModel::Row& row : section.rows)
        rows.append(describe(row));
    return rows;
}

// Returns a pointer into the given list, valid only while that list lives, or null when the
// section is absent.
const SidebarModel::Section* find(const QList<SidebarModel::Section>& sections, SectionId id)
{
    for (const SidebarModel::Section& section : sections) {
        if (section.id == id)
            return &section;
    }
    return nullptr;
}

// The ids in the order the sections come, so tests can compare section order in one check.
QList<SectionId> ids(const QList<SidebarModel::Section>& sections)
{
    QList<SectionId> result;
    for (const SidebarModel::Section& section : sections)
        result.append(section.id);
    return result;
}

// The seven classification rows with their symbols, each counting 0 in an empty library.
const QStringList kClassRowsEmpty = {
    "Sans serif | character | 0",
    "Serif | character.book.closed | 0",
    "Slab | square.text.square | 0",
    "Monospace | chevron.left.forwardslash.chevron.right | 0",
    "Script | signature | 0",
    "Display | textformat.size.larger | 0",
    "Fantaisie | sparkles | 0",
};

// An empty library drops the smart-collections and tags sections but keeps the other six, even
// when, as for folders and collections, they have no rows.
TEST(SidebarModel, anEmptyLibraryKeepsItsFixedRowsAndHidesSmartCollectionsAndTags)
{
    auto library = SidebarLibrary::empty();
    const QList<SidebarModel::Section> sections = SidebarModel::sections(SidebarParts::of(*library->state));
    EXPECT_EQ(ids(sections),
        (QList<SectionId> { SectionId::library, SectionId::sources, SectionId::folders, SectionId::classification,
            SectionId::technical, SectionId::collections }));

    QStringList titles;
    // " +" marks sections with an add button; only the folders and collections sections have one.
    for (const SidebarModel::Section& section : sections)
        titles.append(section.title + (section.hasAddButton() ? QStringLiteral(" +") : QString()));
    EXPECT_EQ(titles,
        (QStringList {
            "Bibliothèque", "Sources", "Dossiers surveillés +", "Classement", "Techniques", "Collections +" }));
    EXPECT_EQ(find(sections, SectionId::folders)->addHelp.text(), QStringLiteral("Surveiller un dossier de polices…"));
    EXPECT_EQ(find(sections, SectionId::collections)->addHelp.text(), QStringLiteral("Nouvelle collection"));

    // Counts of 0 are shown; only the duplicates row has none.
    EXPECT_EQ(describe(*find(sections, SectionId::library)),
        (QStringList { "Toutes les polices | books.vertical | 0", "Favoris | star | 0", "Récentes | clock | 0" }));
    EXPECT_EQ(describe(*find(sections, SectionId::sources)),
        (QStringList { "Adobe Fonts | a.square | 0", "Google Fonts | g.square | 0" }));
    EXPECT_TRUE(find(sections, SectionId::folders)->rows.isEmpty());
    EXPECT_EQ(describe(*find(sections, SectionId::classification)), kClassRowsEmpty);
    EXPECT_EQ(describe(*find(sections, SectionId::technical)),
        (QStringList { "Variables | slider.horizontal.3 | 0", "Polices couleur | paintpalette | 0",
            "Doublons et conflits | doc.on.doc | -" }));
    EXPECT_TRUE(find(sections, SectionId::collections)->rows.isEmpty());
}

// With the populated library, the smart-collections and tags sections appear between technical and
// after collections.
TEST(SidebarModel, aLibraryShowsItsListsFoldersAndCountsInOrder)
{
    auto library = SidebarLibrary::populated();
    const QList<SidebarModel::Section> sections = SidebarModel::sections(SidebarParts::of(*library->state));
    EXPECT_EQ(ids(sections),
        (QList<SectionId> { SectionId::library, SectionId::sources, SectionId::folders, SectionId::classification,
            SectionId::technical, SectionId::smartCollections, SectionId::collections, SectionId::tags }));

    // "Toutes les polices" counts families, not faces: six faces of five families give 5.
    EXPECT_EQ(describe(*find(sections, SectionId::library)),
        (QStringList { "Toutes les polices | books.vertical | 5", "Favoris | star | 1", "Récentes | clock | 1" }));
    // The fonts folder counts 1 because Alpha's two faces are both filed there. The removed folder
    // counts 0 and takes the missing-folder symbol.
    EXPECT_EQ(describe(*find(sections, SectionId::folders)),
        (QStringList { "Polices | folder | 1", "Disparu | questionmark.folder | 0" }));
    // Beta, Gamma, Epsilon and Delta fill Serif, Monospace, Script and Fantaisie, leaving Sans
    // serif with 1.
    EXPECT_EQ(describe(*find(sections, SectionId::classification)),
        (QStringList { "Sans serif | character | 1", "Serif | character.book.closed | 1",
            "Slab | square.text.square | 0", "Monospace | chevron.left.forwardslash.chevron.right | 1",
            "Script | signature | 1", "Display | textformat.size.larger | 0", "Fantaisie | sparkles | 1" }));
    // Gamma is the one variable family and Delta the one colour family; the duplicates row has no
    // count.
    EXPECT_EQ(describe(*find(sections, SectionId::technical)),
        (QStringList { "Variables | slider.horizontal.3 | 1", "Polices couleur | paintpalette | 1",
            "Doublons et conflits | doc.on.doc | -" }));
    EXPECT_EQ(
        describe(*find(sections, SectionId::smartCollections)), (QStringList { "Variables seules | gearshape.2 | -" }));
    EXPECT_EQ(describe(*find(sections, SectionId::collections)),
        (QStringList { "Projets | rectangle.stack | 2", "Vide | rectangle.stack | 0" }));
    EXPECT_EQ(describe(*find(sections, SectionId::tags)), (QStringList { "client | tag | 2", "web | tag | 1" }));

    // Selections and hover texts of the rows that come from the state.
    const SidebarModel::Section& folders = *find(sections, SectionId::folders);
    EXPECT_EQ(folders.rows[0].selection, SidebarSelection::folder(library->folderId(library->fontsFolder)));
    EXPECT_EQ(folders.rows[0].helpTitle, QStringLiteral("Polices"));
    EXPECT_EQ(folders.rows[0].helpDetail, library->fontsFolder);
    // A missing folder's hover detail is its path behind a fixed "Dossier introuvable : " prefix.
    EXPECT_EQ(folders.rows[1].helpDetail, QStringLiteral("Dossier introuvable : ") + library->missingFolder);
    const SidebarModel::Row& smart = find(sections, SectionId::smartCollections)->rows.first();
    EXPECT_EQ(smart.selection, SidebarSelection::smart(library->smartId(QStringLiteral("Variables seules"))));
    EXPECT_EQ(smart.helpTitle, QStringLiteral("Variables seules"));
    // The smart collection's detail is the summary of the variable-only filter it was saved from.
    EXPECT_EQ(smart.helpDetail, QStringLiteral("variables"));
    EXPECT_EQ(find(sections, SectionId::collections)->rows[0].selection,
        SidebarSelection::collection(library->collectionId(QStringLiteral("Projets"))));
    EXPECT_EQ(find(sections, SectionId::tags)->rows[0].selection, SidebarSelection::tag(QStringLiteral("client")));
    // Only folders and smart collections carry hover help.
    EXPECT_TRUE(find(sections, SectionId::collections)->rows[0].helpTitle.isEmpty());
    EXPECT_TRUE(find(sections, SectionId::tags)->rows[0].helpTitle.isEmpty());
}

// A migration manifest with one entry is saved, and the folder library is asked to refresh its
// managed entry. On an empty library this gives a single folder row with its own title and symbol,
// counting 0.
TEST(SidebarModel, theManagedLibraryHasItsOwnTitleAndSymbol)
{
    auto library = SidebarLibrary::empty();
    MigrationManifest manifest = MigrationManifest::fresh();
    manifest.entries.append({ QStringLiteral("/old/A.otf"), QStringLiteral("/new/A.otf"), QStringLiteral("00"), 1,
        QDateTime::currentDateTimeUtc() });
    ASSERT_FALSE(manifest.save());
    library->state->folderLibrary().refreshManagedLibraryEntry();

    const QList<SidebarModel::Section> sections = SidebarModel::sections(SidebarParts::of(*library->state));
    const SidebarModel::Section& folders = *find(sections, SectionId::folders);
    ASSERT_EQ(folders.rows.size(), 1);
    EXPECT_EQ(describe(folders.rows[0]), QStringLiteral("Bibliothèque Glyphora | tray.full | 0"));
    // The row's path is read from the folder it carries rather than built here, and its hover
    // detail is that path alone.
    const QString path = folders.rows[0].folder->path;
    EXPECT_EQ(folders.rows[0].helpDetail, path);

    // Even without its folder it keeps its symbol; only the hover detail tells.
    ASSERT_TRUE(QDir(path).removeRecursively());
    // A new model is built after the deletion, so the row's data is read after the directory is
    // gone.
    SidebarModel model(SidebarParts::of(*library->state));
    const QModelIndex row = model.index(0, 0, model.sectionIndex(SectionId::folders));
    EXPECT_EQ(row.data(SidebarModel::SymbolRole).toString(), QStringLiteral("tray.full"));
    EXPECT_EQ(row.data(SidebarModel::HelpDetailRole).toString(), QStringLiteral("Dossier introuvable : ") + path);
}

// Whole-folder activations leave out the copies of installed fonts; the folder's row once gave no hint of
// those files, which then looked like a failed activation.
TEST(SidebarModel, aFolderRowSaysHowManyCopiesOfInstalledFontsItsActivationsLeaveOut)
{
    // The folder row's detail starts as the bare path. A second line is added once a face in the
    // folder repeats an installed one.
    auto library = SidebarLibrary::populated();
    SidebarModel model(SidebarParts::of(*library->state));
    const auto folderDetail = [&] {
        return model.index(0, 0, model.sectionIndex(SectionId::folders)).data(SidebarModel::HelpDetailRole).toString();
    };
    ASSERT_EQ(folderDetail(), library->fontsFolder);

    // The folder's one file repeats a face whose record an installed file holds.
    QList<FontRecord> records = library->state->library().allRecords();
    // Adds one record to those already installed and reinstalls the lot.
    records += library_test::records({ library_test::Face {
        .family = QStringLiteral("Glyphora Fixture"), .postScriptName = QStringLiteral("GlyphoraFixture-Regular") } });
    AppStateLibraryTestAccess::install(*library->state, records);
    const QString expected = library->fontsFolder
        + QStringLiteral("\n1 fichier non activé avec le dossier : copie d'une police déjà installée.");
    // The detail changes after the install, not during it, so it is polled for up to
    // kEventuallyMs. On failure, the last detail read is printed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return folderDetail() == expected; }, kEventuallyMs))
        << folderDetail().toStdString();
}

TEST(SidebarModel, aFolderDeletedFromDiskIsShownMissingAtItsNextDrawing)
{
    auto library = SidebarLibrary::populated();
    SidebarModel model(SidebarParts::of(*library->state));
    // The index is taken while the folder exists and is read again after the deletion without
    // rebuilding the model.
    const QModelIndex row = model.indexOf(SidebarSelection::folder(library->folderId(library->fontsFolder)));
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(row.data(SidebarModel::SymbolRole).toString(), QStringLiteral("folder"));
    ASSERT_TRUE(QDir(library->fontsFolder).removeRecursively());
    // No signal tells the model; the row looks at the disk when asked.
    EXPECT_EQ(row.data(SidebarModel::SymbolRole).toString(), QStringLiteral("questionmark.folder"));
    EXPECT_EQ(row.data(SidebarModel::HelpDetailRole).toString(),
        QStringLiteral("Dossier introuvable : ") + library->fontsFolder);
}

// A folder whose directory is there but whose disk is away (an unmounted disk leaves the directory it was
// mounted on) showed as present, with no fonts. It shows as missing while the folder library finds it away.
TEST(SidebarModel, aFolderFoundAwayShowsMissingThoughItsDirectoryIsThere_mendedShownPresentAndEmpty)
{
    // A scanner stub replaces the real scan of every folder. After rescanAll the model emits
    // dataChanged, and the row shows missing although its directory is still on disk.
    auto library = SidebarLibrary::populated();
    SidebarModel model(SidebarParts::of(*library->state));
    const QModelIndex row = model.indexOf(SidebarSelection::folder(library->folderId(library->fontsFolder)));
    ASSERT_TRUE(row.isValid());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    FolderLibrary& folders = library->state->folderLibrary();
    folders.setScanner([](const QString&) { return FolderLibrary::Scan { {}, {}, false, true }; });
    QCoro::waitFor(folders.rescanAll());
    EXPECT_GT(changed.count(), 0);
    EXPECT_EQ(row.data(SidebarModel::SymbolRole).toString(), QStringLiteral("questionmark.folder"));
    EXPECT_EQ(row.data(SidebarModel::HelpDetailRole).toString(),
        QStringLiteral("Dossier introuvable : ") + library->fontsFolder);

    // With the stub cleared, a rescan shows the row present again.
    folders.setScanner({});
    QCoro::waitFor(folders.rescanAll());
    EXPECT_EQ(row.data(SidebarModel::SymbolRole).toString(), QStringLiteral("folder"));
}

// Changing a count updates rows through dataChanged with no reset. Adding an item such as a new
// tag resets the model once, and its row can then be found.
TEST(SidebarModel, countsChangeRowsInPlaceWhileNewItemsRebuildTheList)
{
    auto library = SidebarLibrary::populated();
    SidebarModel model(SidebarParts::of(*library->state));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    // Beta joins Alpha among the favourites, so the count goes from 1 to 2.
    library->state->userLists().toggleFavorite(kBeta);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_GT(changes.count(), 0);
    EXPECT_EQ(model.indexOf(SidebarSelection::favorites()).data(SidebarModel::CountRole).toLongLong(), 2);

    library->state->userLists().setTag(QStringLiteral("archive"), { kDelta }, true);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_TRUE(model.indexOf(SidebarSelection::tag(QStringLiteral("archive"))).isValid());

    // The last tag and the last smart collection take their sections with them.
    for (const QString& tag : { QStringLiteral("archive"), QStringLiteral("client"), QStringLiteral("web") })
        library->state->userLists().deleteTag(tag);
    // All three tags and the one smart collection are deleted, so their two sections go.
    library->state->userLists().deleteSmartCollection(library->smartId(QStringLiteral("Variables seules")));
    EXPECT_FALSE(model.sectionIndex(SectionId::tags).isValid());
    EXPECT_FALSE(model.sectionIndex(SectionId::smartCollections).isValid());
    // The root's rows are the sections: eight sections less the two that went leave 6.
    EXPECT_EQ(model.rowCount(), 6);
}

// Section headers carry IsSectionRole, cannot be selected and have no Row behind them. Rows under
// them can be selected but neither start nor accept a drag.
TEST(SidebarModel, headersAreNotSelectableAndRowsStartNoDrag)
{
    auto library = SidebarLibrary::populated();
    SidebarModel model(SidebarParts::of(*library->state));
    const QModelIndex header = model.sectionIndex(SectionId::library);
    EXPECT_TRUE(header.data(SidebarModel::IsSectionRole).toBool());
    EXPECT_FALSE(model.flags(header).testFlag(Qt::ItemIsSelectable));
    EXPECT_EQ(model.row(header), nullptr);

    const QModelIndex all = model.indexOf(SidebarSelection::all());
    EXPECT_EQ(all.parent(), header);
    EXPECT_TRUE(model.flags(all).testFlag(Qt::ItemIsSelectable));
    EXPECT_FALSE(model.flags(all).testFlag(Qt::ItemIsDragEnabled));
    EXPECT_FALSE(model.flags(all).testFlag(Qt::ItemIsDropEnabled));
    EXPECT_EQ(all.data(SidebarModel::SelectionRole).value<SidebarSelection>(), SidebarSelection::all());
    // The duplicates row's count role returns an invalid variant, not 0.
    EXPECT_FALSE(model.indexOf(SidebarSelection::duplicates()).data(SidebarModel::CountRole).isValid());
    // A selection that names nothing listed has no row.
    EXPECT_FALSE(model.indexOf(SidebarSelection::folder(QStringLiteral("gone"))).isValid());
}

// A trailing slash is ignored, "%1" is kept as typed, and the root is titled "/". A managed folder
// gets the fixed library title whatever its path.
TEST(SidebarModel, folderTitlesAreTheLastComponentOfTheirPath)
{
    const struct {
        const char* path;
        bool managed;
        const char* title;
    } cases[] = {
        { "/home/u/Polices", false, "Polices" },
        { "/home/u/Polices/", false, "Polices" },
        { "/home/u/Polices %1", false, "Polices %1" },
        { "/", false, "/" },
        { "/home/u/.local/share/Glyphora/Library", true, "Bibliothèque Glyphora" },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.path);
        // Built with the managed flag from the case; only the path and that flag vary.
        const WatchedFolder folder { QStringLiteral("id"), QString::fromUtf8(entry.path), false, entry.managed };
        EXPECT_EQ(SidebarModel::folderTitle(folder), QString::fromUtf8(entry.title));
    }
}

// Every symbol the rows use, plus five shown elsewhere in the sidebar, must be known, have a
// bundled fallback file on disk and give a non-null 16-pixel pixmap.
TEST(SidebarModel, everySidebarSymbolDrawsThroughTheThemeOrItsBundledImage)
{
    auto library = SidebarLibrary::populated();
    QStringList symbols = { QStringLiteral("plus"), QStringLiteral("textformat"), QStringLiteral("tray.full"),
        QStringLiteral("questionmark.folder"), QStringLiteral("folder") };
    for (const SidebarModel::Section& section : SidebarModel::sections(SidebarParts::of(*library->state))) {
        for (const SidebarModel::Row& row : section.rows)
            symbols.append(row.symbol);
    }
    for (const QString& symbol : std::as_const(symbols)) {
        SCOPED_TRACE(symbol.toStdString());
        EXPECT_TRUE(Symbols::isKnown(symbol));
        EXPECT_TRUE(QFile::exists(Symbols::fallbackPath(symbol)));
        EXPECT_FALSE(Symbols::pixmap(symbol, 16).isNull());
    }
}

// Spaces, tabs and the Unicode spaces at either end are removed, including the no-break and em
// spaces. A double space inside and a trailing line break are kept, and a name of only spaces
// becomes empty.
TEST(SidebarModel, namesAreTrimmedOfSpacesAndTabsButNotOfLineBreaks)
{
    const struct {
        const char* typed;
        const char* trimmed;
    } cases[] = {
        { "Projets", "Projets" },
        { "  Projets \t", "Projets" },
        { "\xC2\xA0Mes polices\xE2\x80\x83", "Mes polices" }, // no-break space, em space
        { "Deux  mots", "Deux  mots" },
        { "Fin\n", "Fin\n" },
        { " \t ", "" },
        { "", "" },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.typed);
        EXPECT_EQ(Sidebar::trimmedName(QString::fromUtf8(entry.typed)), QString::fromUtf8(entry.trimmed));
    }
}

} // namespace
