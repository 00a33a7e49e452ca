/*
 * Exercises the sidebar widget through its list, context menus, name prompts, hover help and
 * footer, driving it with real clicks, key presses and hover events. SidebarTest builds a
 * populated library fixture and a Sidebar over its AppState, and records every path handed to the
 * revealer. Its helpers map a SidebarSelection to its model row, the row's visual rectangle or its
 * context menu. Most checks compare the browsing selection held in AppState with the row the list
 * highlights, so the two must stay in step in both directions. SidebarStopWatchingTest instead
 * loads real font files from a sandbox, so folder removal and footer counts are checked against an
 * actual load.
 */
#include "ui/sidebar/Sidebar.h"

#include "app/Browsing.h"
#include "app/CountTexts.h"
#include "app/LibraryState.h"
#include "app/UserLists.h"
#include "library/ActivationManager.h"
#include "library/MigrationManifest.h"
#include "platform/SystemColorScheme.h"
#include "render/FaceRenderer.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/RootView.h"
#include "ui/sidebar/NamePromptDialog.h"
#include "ui/sidebar/SidebarList.h"
#include "ui/widgets/HoverAnchor.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/HoverHelpPanel.h"

#include "Eventually.h"
#include "SidebarFixture.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QHoverEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include <memory>

using namespace sidebar_test;
using SectionId = SidebarModel::SectionId;

namespace {

// Flattens a menu into its titles in menu.actions() order, writing each separator as "---" so
// expected lists show where the menu is divided.
QStringList titles(const QMenu& menu)
{
    QStringList result;
    for (QAction* action : menu.actions())
        result.append(action->isSeparator() ? QStringLiteral("---") : action->text());
    return result;
}

// Returns the first action whose text equals title exactly. On no match it records a non-fatal
// gtest failure and returns nullptr, and the test keeps running.
QAction* item(const QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == title)
            return action;
    }
    ADD_FAILURE() << "no item " << title.toStdString();
    return nullptr;
}

// Each test gets a fresh SidebarLibrary and a new Sidebar, so renames, deletions and selections
// never carry over between tests.
class SidebarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        library = SidebarLibrary::populated();
        sidebar = std::make_unique<Sidebar>(SidebarParts::of(state()));
        // The revealer only appends the path to revealed, so a test can check which path a menu
        // item asked to show.
        sidebar->setRevealer([this](const QString& path) { revealed.append(path); });
        // The size is set and the widget shown, then pending events are processed, so that layout
        // is done before any visualRect is read.
        sidebar->resize(232, 900);
        sidebar->show();
        QApplication::processEvents();
    }

    AppState& state() const { return *library->state; }
    // The index is invalid when the model has no row for the selection; several tests rely on this
    // to prove that a row is gone.
    QModelIndex rowOf(const SidebarSelection& selection) const { return sidebar->model()->indexOf(selection); }

    // Takes ownership of the raw QMenu from contextMenu so it is deleted with the pointer. A null
    // result gives an empty pointer, which tests read as "this row has no menu".
    std::unique_ptr<QMenu> menuOf(const SidebarSelection& selection)
    {
        return std::unique_ptr<QMenu>(sidebar->contextMenu(rowOf(selection)));
    }

    // The title of the highlighted row; empty when no row is highlighted.
    QString highlighted() const
    {
        // Only the first selected index is read; its display data is the row title.
        const QModelIndexList selected = sidebar->list()->selectionModel()->selectedIndexes();
        return selected.isEmpty() ? QString() : selected.first().data().toString();
    }

    // Clicks the centre of the row's rectangle on the viewport, where the item view receives mouse
    // input. ASSERT_TRUE inside this void helper returns from the helper only, not from the
    // calling test.
    void click(const SidebarSelection& selection, Qt::MouseButton button = Qt::LeftButton)
    {
        const QRect rect = sidebar->list()->visualRect(rowOf(selection));
        ASSERT_TRUE(rect.isValid());
        QTest::mouseClick(sidebar->list()->viewport(), button, {}, rect.center());
    }

    std::unique_ptr<SidebarLibrary> library;
    std::unique_ptr<Sidebar> sidebar;
    QStringList revealed;
};

// The fixture starts on the whole-library row. The selection is then moved from the state side and
// from a click, and each side must follow the other.
TEST_F(SidebarTest, selectionFollowsTheStateAndTheListBothWays)
{
    EXPECT_EQ(highlighted(), QStringLiteral("Toutes les polices"));

    state().browsing().setSidebarSelection(SidebarSelection::classification(FontClass::serif));
    EXPECT_EQ(highlighted(), QStringLiteral("Serif"));

    click(SidebarSelection::tag(QStringLiteral("web")));
    EXPECT_EQ(state().browsing().sidebarSelection(), SidebarSelection::tag(QStringLiteral("web")));
    EXPECT_EQ(highlighted(), QStringLiteral("web"));

    // A right click opens the menu of its row and leaves the selection alone.
    click(SidebarSelection::duplicates(), Qt::RightButton);
    EXPECT_EQ(state().browsing().sidebarSelection(), SidebarSelection::tag(QStringLiteral("web")));

    // A header selects nothing.
    const QRect header = sidebar->list()->visualRect(sidebar->model()->sectionIndex(SectionId::technical));
    QTest::mouseClick(sidebar->list()->viewport(), Qt::LeftButton, {}, header.center());
    EXPECT_EQ(state().browsing().sidebarSelection(), SidebarSelection::tag(QStringLiteral("web")));

    // A selection without a row highlights nothing and is left as it is.
    const SidebarSelection gone = SidebarSelection::folder(QStringLiteral("gone"));
    state().browsing().setSidebarSelection(gone);
    EXPECT_EQ(highlighted(), QString());
    EXPECT_EQ(state().browsing().sidebarSelection(), gone);
}

// Accepting the prompt with padded text must store the trimmed name and rebuild the list with a
// new row whose count is 0.
TEST_F(SidebarTest, theNewCollectionAlertCreatesTheTrimmedNameAndItsRowAppears)
{
    QToolButton* plus = sidebar->addButton(SectionId::collections);
    ASSERT_NE(plus, nullptr);
    plus->click();
    ASSERT_TRUE(sidebar->showNewCollection());
    NamePromptDialog* alert = sidebar->newCollectionDialog();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Nouvelle collection"));
    EXPECT_EQ(alert->field()->placeholderText(), QStringLiteral("Nom"));
    EXPECT_EQ(alert->acceptButton()->text(), QStringLiteral("Créer"));
    EXPECT_EQ(alert->text(), QString());

    // A tab cannot be typed into the field, but it can be pasted.
    alert->field()->insert(QStringLiteral("  Affiches \t"));
    // The pending name keeps the raw text, spaces and tab included. Trimming happens only on
    // creation, as the lookup by "Affiches" below shows.
    EXPECT_EQ(sidebar->newCollectionName(), QStringLiteral("  Affiches \t"));
    alert->acceptButton()->click();
    EXPECT_FALSE(sidebar->showNewCollection());
    EXPECT_EQ(sidebar->newCollectionName(), QString());
    // collectionId looks up by name; an empty id here would mean no collection was created under
    // the trimmed name.
    const QString id = library->collectionId(QStringLiteral("Affiches"));
    ASSERT_FALSE(id.isEmpty());
    const QModelIndex row = rowOf(SidebarSelection::collection(id));
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(row.data().toString(), QStringLiteral("Affiches"));
    EXPECT_EQ(row.data(SidebarModel::CountRole).toLongLong(), 0);
    // The header's button survives the rebuilt list.
    EXPECT_NE(sidebar->addButton(SectionId::collections), nullptr);

    // Spaces alone create nothing; the alert still closes with its field emptied.
    const qsizetype before = state().userLists().collections().size();
    sidebar->addButton(SectionId::collections)->click();
    QApplication::processEvents();
    QTest::keyClicks(sidebar->newCollectionDialog()->field(), QStringLiteral("   "));
    sidebar->newCollectionDialog()->acceptButton()->click();
    EXPECT_EQ(state().userLists().collections().size(), before);
    EXPECT_EQ(sidebar->newCollectionName(), QString());
    EXPECT_FALSE(sidebar->showNewCollection());
}

// Renaming a selected tag must carry the selection to the new name, so the highlight and the
// browsing state both move.
TEST_F(SidebarTest, renamingTheSelectedTagKeepsItSelectedUnderItsNewName)
{
    const SidebarSelection client = SidebarSelection::tag(QStringLiteral("client"));
    state().browsing().setSidebarSelection(client);
    auto menu = menuOf(client);
    ASSERT_TRUE(menu);
    EXPECT_EQ(titles(*menu), (QStringList { "Renommer…", "Supprimer le tag" }));
    item(*menu, QStringLiteral("Renommer…"))->trigger();

    // Renaming records the kind and the current name; its id joins a kind prefix to the name, here
    // "t:" and "client".
    ASSERT_EQ(sidebar->renaming(), (Sidebar::Renaming { Sidebar::Renaming::Kind::tag, QStringLiteral("client") }));
    EXPECT_EQ(sidebar->renaming()->id(), QStringLiteral("t:client"));
    NamePromptDialog* alert = sidebar->renameDialog();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Renommer"));
    EXPECT_EQ(alert->text(), QStringLiteral("client"));
    alert->field()->clear();
    // Typed with spaces around it, the name becomes "clients" on accept. The tag's two fonts move
    // with it, so the new row counts 2 and the old row is gone.
    QTest::keyClicks(alert->field(), QStringLiteral(" clients "));
    alert->acceptButton()->click();

    const SidebarSelection clients = SidebarSelection::tag(QStringLiteral("clients"));
    EXPECT_EQ(state().browsing().sidebarSelection(), clients);
    EXPECT_EQ(highlighted(), QStringLiteral("clients"));
    EXPECT_FALSE(rowOf(client).isValid());
    EXPECT_EQ(rowOf(clients).data(SidebarModel::CountRole).toLongLong(), 2);
    EXPECT_FALSE(sidebar->renaming());
    EXPECT_EQ(sidebar->newCollectionName(), QString());
}

TEST_F(SidebarTest, cancellingARenameChangesNothingAndTheNextAlertOpensEmpty)
{
    const QString id = library->collectionId(QStringLiteral("Projets"));
    auto menu = menuOf(SidebarSelection::collection(id));
    ASSERT_TRUE(menu);
    EXPECT_EQ(titles(*menu),
        (QStringList { "Activer ces polices", "Désactiver ces polices", "---", "Renommer…", "Supprimer" }));
    item(*menu, QStringLiteral("Renommer…"))->trigger();
    // For a collection the id is "c:" followed by the collection's id, not by its name.
    EXPECT_EQ(sidebar->renaming()->id(), QStringLiteral("c:") + id);
    EXPECT_EQ(sidebar->renameDialog()->text(), QStringLiteral("Projets"));
    QTest::keyClicks(sidebar->renameDialog()->field(), QStringLiteral(" 2024"));
    sidebar->renameDialog()->cancelButton()->click();

    EXPECT_FALSE(sidebar->renaming());
    EXPECT_EQ(sidebar->newCollectionName(), QString());
    EXPECT_EQ(rowOf(SidebarSelection::collection(id)).data().toString(), QStringLiteral("Projets"));
    QApplication::processEvents();
    // Opening the new-collection prompt after the cancel shows that the cancelled rename's text
    // did not reach it.
    sidebar->requestNewCollection();
    EXPECT_EQ(sidebar->newCollectionDialog()->text(), QString());
    sidebar->newCollectionDialog()->reject();
}

TEST_F(SidebarTest, eachRenameReachesItsOwnItem)
{
    const QString collection = library->collectionId(QStringLiteral("Projets"));
    const QString smart = library->smartId(QStringLiteral("Variables seules"));
    // Each case pairs a row with the name its prompt must show, the text to set and the id prefix
    // expected for its kind. The texts carry a leading tab or a trailing space, so trimming is
    // checked for every kind.
    const struct {
        SidebarSelection selection;
        const char* current;
        const char* typed;
        const char* id;
    } cases[] = {
        { SidebarSelection::collection(collection), "Projets", "Projets 2024", "c:" },
        { SidebarSelection::smart(smart), "Variables seules", "\tVariables", "s:" },
        { SidebarSelection::tag(QStringLiteral("web")), "web", "site ", "t:" },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.current);
        auto menu = menuOf(entry.selection);
        ASSERT_TRUE(menu);
        item(*menu, QStringLiteral("Renommer…"))->trigger();
        ASSERT_TRUE(sidebar->renaming());
        EXPECT_TRUE(sidebar->renaming()->id().startsWith(QLatin1String(entry.id)));
        NamePromptDialog* alert = sidebar->renameDialog();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->text(), QString::fromUtf8(entry.current));
        alert->field()->setText(QString::fromUtf8(entry.typed));
        alert->acceptButton()->click();
    }
    // After the loop the collection count is still 2, so a rename never adds one. "\tVariables"
    // was stored as "Variables", and the web tag now exists only as "site".
    ASSERT_EQ(state().userLists().collections().size(), 2);
    EXPECT_EQ(state().userLists().collections().first().name, QStringLiteral("Projets 2024"));
    EXPECT_EQ(state().userLists().smartCollections().first().name, QStringLiteral("Variables"));
    EXPECT_TRUE(rowOf(SidebarSelection::tag(QStringLiteral("site"))).isValid());
    EXPECT_FALSE(rowOf(SidebarSelection::tag(QStringLiteral("web"))).isValid());
}

// Destroying the sidebar while its prompt holds text must not create the collection; the count is
// read before the reset for comparison.
TEST_F(SidebarTest, anAlertOpenWhenTheSidebarGoesCreatesNothing)
{
    sidebar->requestNewCollection();
    sidebar->newCollectionDialog()->field()->setText(QStringLiteral("Orpheline"));
    const qsizetype before = state().userLists().collections().size();
    sidebar.reset();
    EXPECT_EQ(state().userLists().collections().size(), before);
}

// Deleting the selected smart collection must take effect at once and fall back to the
// whole-library selection.
TEST_F(SidebarTest, deletingTheSelectedSmartCollectionSelectsTheWholeLibrary)
{
    const SidebarSelection smart = SidebarSelection::smart(library->smartId(QStringLiteral("Variables seules")));
    state().browsing().setSidebarSelection(smart);
    EXPECT_EQ(highlighted(), QStringLiteral("Variables seules"));
    auto menu = menuOf(smart);
    ASSERT_TRUE(menu);
    EXPECT_EQ(titles(*menu), (QStringList { "Remplacer par les filtres actuels", "Renommer…", "---", "Supprimer" }));
    item(*menu, QStringLiteral("Supprimer"))->trigger();

    // At once, without a confirmation.
    EXPECT_EQ(state().browsing().sidebarSelection(), SidebarSelection::all());
    EXPECT_EQ(highlighted(), QStringLiteral("Toutes les polices"));
    EXPECT_TRUE(state().userLists().smartCollections().isEmpty());
    // With its only smart collection gone, the whole section, header included, leaves the model.
    EXPECT_FALSE(sidebar->model()->sectionIndex(SectionId::smartCollections).isValid());
}

// The replace item is disabled under the fixture's default filters and enabled once a filter is
// set. Triggering it swaps in the current filters and keeps the name.
TEST_F(SidebarTest, replacingASmartCollectionsFiltersNeedsActiveFilters)
{
    const QString id = library->smartId(QStringLiteral("Variables seules"));
    auto menu = menuOf(SidebarSelection::smart(id));
    EXPECT_FALSE(item(*menu, QStringLiteral("Remplacer par les filtres actuels"))->isEnabled());

    Filters colour;
    colour.onlyColor = true;
    state().browsing().setFilters(colour);
    // A fresh menu is requested after the filters change. Assigning it deletes the first menu
    // through the unique_ptr.
    menu = menuOf(SidebarSelection::smart(id));
    QAction* replace = item(*menu, QStringLiteral("Remplacer par les filtres actuels"));
    ASSERT_TRUE(replace->isEnabled());
    replace->trigger();
    ASSERT_EQ(state().userLists().smartCollections().size(), 1);
    EXPECT_EQ(state().userLists().smartCollections().first().filters, colour);
    EXPECT_EQ(state().userLists().smartCollections().first().name, QStringLiteral("Variables seules"));
}

TEST_F(SidebarTest, onlyListItemsHaveMenusAndTheManagedLibraryCannotBeUnwatched)
{
    // The fixed rows listed here have no menu, and neither does a section header, checked on the
    // next line.
    for (const SidebarSelection& fixed : { SidebarSelection::all(), SidebarSelection::googleFonts(),
             SidebarSelection::classification(FontClass::sans), SidebarSelection::duplicates() })
        EXPECT_FALSE(menuOf(fixed));
    EXPECT_EQ(sidebar->contextMenu(sidebar->model()->sectionIndex(SectionId::folders)), nullptr);

    // A folder missing from the disk still gets the full folder menu, including the unwatch item.
    // Its automatic activation item is checkable and starts unchecked.
    const SidebarSelection missing = SidebarSelection::folder(library->folderId(library->missingFolder));
    auto menu = menuOf(missing);
    ASSERT_TRUE(menu);
    EXPECT_EQ(titles(*menu),
        (QStringList { "Tout activer", "Tout désactiver", "Activation automatique", "---",
            "Afficher dans le gestionnaire de fichiers", "---", "Ne plus surveiller…" }));
    QAction* automatic = item(*menu, QStringLiteral("Activation automatique"));
    EXPECT_TRUE(automatic->isCheckable());
    EXPECT_FALSE(automatic->isChecked());
    // A folder gone from the disk can still be looked for.
    item(*menu, QStringLiteral("Afficher dans le gestionnaire de fichiers"))->trigger();
    EXPECT_EQ(revealed, QStringList { library->missingFolder });

    // A manifest with one entry is saved and the managed library entry is refreshed before that
    // row's menu is read; the test stops unless save() returns a false value. The menu matches a
    // folder's but ends before the unwatch item and its separator.
    MigrationManifest manifest = MigrationManifest::fresh();
    manifest.entries.append({ QStringLiteral("/old/A.otf"), QStringLiteral("/new/A.otf"), QStringLiteral("00"), 1,
        QDateTime::currentDateTimeUtc() });
    ASSERT_FALSE(manifest.save());
    state().folderLibrary().refreshManagedLibraryEntry();
    menu = menuOf(SidebarSelection::folder(QString::fromLatin1(WatchedFolder::kManagedLibraryId)));
    ASSERT_TRUE(menu);
    EXPECT_EQ(titles(*menu),
        (QStringList { "Tout activer", "Tout désactiver", "Activation automatique", "---",
            "Afficher dans le gestionnaire de fichiers" }));
}

// The toggle reaches the folder asynchronously, so autoActivate is polled for up to kEventuallyMs
// before a new menu is checked for the tick.
TEST_F(SidebarTest, theAutomaticActivationItemSwitchesTheFolder)
{
    const QString id = library->folderId(library->fontsFolder);
    auto menu = menuOf(SidebarSelection::folder(id));
    item(*menu, QStringLiteral("Activation automatique"))->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return state().folderLibrary().folder(id)->autoActivate; }, kEventuallyMs));
    menu = menuOf(SidebarSelection::folder(id));
    EXPECT_TRUE(item(*menu, QStringLiteral("Activation automatique"))->isChecked());
}

TEST_F(SidebarTest, headersFoldersAndSmartCollectionsCarryTheirHoverHelp)
{
    const struct {
        SectionId section;
        const char* title;
    } buttons[] = {
        { SectionId::folders, "Surveiller un dossier de polices…" },
        { SectionId::collections, "Nouvelle collection" },
    };
    for (const auto& button : buttons) {
        SCOPED_TRACE(button.title);
        QToolButton* plus = sidebar->addButton(button.section);
        ASSERT_NE(plus, nullptr);
        // The plus buttons are identified by a "symbol" property rather than by text. Their help
        // has a title and no detail.
        EXPECT_EQ(plus->property("symbol").toString(), QStringLiteral("plus"));
        HoverAnchor* anchor = HoverHelp::anchorOf(plus);
        ASSERT_NE(anchor, nullptr);
        EXPECT_EQ(anchor->title(), QString::fromUtf8(button.title));
        EXPECT_EQ(anchor->detail(), QString());
    }
    // The tags header has no add button.
    EXPECT_EQ(sidebar->addButton(SectionId::tags), nullptr);

    const struct {
        SidebarSelection selection;
        QString title;
        QString detail;
    } rows[] = {
        { SidebarSelection::folder(library->folderId(library->fontsFolder)), QStringLiteral("Polices"),
            library->fontsFolder },
        { SidebarSelection::folder(library->folderId(library->missingFolder)), QStringLiteral("Disparu"),
            QStringLiteral("Dossier introuvable : ") + library->missingFolder },
        { SidebarSelection::smart(library->smartId(QStringLiteral("Variables seules"))),
            QStringLiteral("Variables seules"), QStringLiteral("variables") },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title.toStdString());
        // rowHelpHost gives the widget that carries a row's anchor; tag rows have none, as the
        // last check shows.
        QWidget* host = sidebar->list()->rowHelpHost(row.selection);
        ASSERT_NE(host, nullptr);
        HoverAnchor* anchor = HoverHelp::anchorOf(host);
        ASSERT_NE(anchor, nullptr);
        EXPECT_EQ(anchor->title(), row.title);
        EXPECT_EQ(anchor->detail(), row.detail);
        // Laid over its own row, so a probe of the row finds it.
        const QRect rect = sidebar->list()->visualRect(rowOf(row.selection));
        EXPECT_TRUE(host->geometry().contains(rect.center()));
        EXPECT_TRUE(anchor->canSimulateHover());
    }
    EXPECT_EQ(sidebar->list()->rowHelpHost(SidebarSelection::tag(QStringLiteral("web"))), nullptr);
}

TEST_F(SidebarTest, thePointerOverARowAsksForThatRowsBubbleAndLeavingItDropsIt)
{
    HoverHelpPanel& panel = HoverHelpPanel::shared();
    QWidget* viewport = sidebar->list()->viewport();
    // Sends a synthetic HoverMove at the row centre straight to the viewport. The same point
    // serves as the local and the old position, and mapToGlobal supplies the global one.
    const auto hover = [&](const SidebarSelection& selection) {
        const QPointF point = sidebar->list()->visualRect(rowOf(selection)).center();
        QHoverEvent event(QEvent::HoverMove, point, viewport->mapToGlobal(point), point);
        QCoreApplication::sendEvent(viewport, &event);
    };
    const SidebarSelection folder = SidebarSelection::folder(library->folderId(library->fontsFolder));
    const SidebarSelection smart = SidebarSelection::smart(library->smartId(QStringLiteral("Variables seules")));

    hover(folder);
    EXPECT_EQ(panel.owner(), HoverHelp::anchorOf(sidebar->list()->rowHelpHost(folder)));
    // Hovering a row hands the shared panel to that row's anchor and marks it pending.
    EXPECT_TRUE(panel.isPending());
    hover(smart);
    EXPECT_EQ(panel.owner(), HoverHelp::anchorOf(sidebar->list()->rowHelpHost(smart)));
    // A row without help takes the bubble away.
    hover(SidebarSelection::tag(QStringLiteral("web")));
    EXPECT_EQ(panel.owner(), nullptr);
    EXPECT_FALSE(panel.isPending());
    // The panel is a process-wide instance, so it is dismissed to leave no owner for later tests.
    panel.dismiss();
}

TEST_F(SidebarTest, theFooterCountsFamiliesAndFaces)
{
    // The fixture's records give 5 families and 6 faces, written with plural forms.
    EXPECT_EQ(sidebar->footerLabel()->text(), QStringLiteral("5 familles · 6 graisses"));
    // Installing one record changes the footer at once; a count of 1 uses the singular forms.
    AppStateLibraryTestAccess::install(state(), library_test::records({ { .family = kAlpha } }));
    EXPECT_EQ(sidebar->footerLabel()->text(), QStringLiteral("1 famille · 1 graisse"));
}

// A watched folder of real fonts, found by a real load and removed through the sidebar.
class SidebarStopWatchingTest : public ::testing::Test {
protected:
    Sandbox sandbox;
    FakeScheduler scheduler;
    // The settings file lives in the sandbox, so each test starts from its own defaults.
    Settings settings { sandbox.path(QStringLiteral("defaults.json")) };
    QThreadPool utilityPool;
    // Members are initialised in declaration order, so the sandbox exists before the fixture files
    // are copied into it. systemFonts receives one font file and watched receives two.
    QString systemFonts = sandbox.copyFixtures(QStringLiteral("system"), { QStringLiteral("mono.ttf") });
    // The path is normalized the way the folder library does, so later comparisons with stored
    // folders agree.
    QString watched = FolderLibrary::normalizedPath(sandbox.copyFixtures(
        QStringLiteral("Watched"), { QStringLiteral("plain-regular.ttf"), QStringLiteral("plain-bold.ttf") }));
    StateBuilder builder;
    std::unique_ptr<AppState> state;

    void SetUp() override
    {
        // The sandbox is pointed at the single copied system folder before the state is built.
        sandbox.setFontFolders({ systemFonts });
        // The watched folder's files reach the records through the program's own process registry.
        state = builder.withScheduler(&scheduler)
                    .withSettings(&settings)
                    .withUtilityPool(&utilityPool)
                    .withProcessRegistry(nullptr)
                    .build();
        // The initial load finishes before the watched folder is added; each coroutine is awaited
        // in turn.
        QCoro::waitFor(state->library().load());
        QCoro::waitFor(state->library().addWatchedFolder({ watched }));
    }

    void TearDown() override
    {
        // Work still queued on the utility pool is drained, and pending events run, before the
        // fixture's members are destroyed.
        utilityPool.waitForDone();
        QApplication::processEvents();
    }

    QStringList familyNames() const
    {
        QStringList names;
        for (const FontFamily& family : state->library().families())
            names.append(family.name);
        return names;
    }
};

TEST_F(SidebarStopWatchingTest, stopWatchingAsksFirstThenRemovesTheFolderAndItsFonts)
{
    ASSERT_EQ(state->folderLibrary().folders().size(), 1);
    const WatchedFolder folder = state->folderLibrary().folders().first();
    ASSERT_TRUE(familyNames().contains(QStringLiteral("Glyphora Fixture")));
    // The folder is activated first, so the final check that the active paths are empty shows that
    // removal deactivated its fonts.
    QCoro::waitFor(state->library().setFolderActive(folder.id, true));
    ASSERT_FALSE(state->activation().activePaths().isEmpty());

    Sidebar sidebar(SidebarParts::of(*state));
    sidebar.show();
    const SidebarSelection selection = SidebarSelection::folder(folder.id);
    state->browsing().setSidebarSelection(selection);
    const QModelIndex row = sidebar.model()->indexOf(selection);
    EXPECT_EQ(row.data(SidebarModel::CountRole).toLongLong(), 1);

    // Each call builds a fresh menu from the row's current index, triggers the unwatch item and
    // returns the confirmation box the sidebar keeps. The menu is deleted on return while the box
    // stays open.
    const auto ask = [&] {
        const std::unique_ptr<QMenu> menu(sidebar.contextMenu(sidebar.model()->indexOf(selection)));
        item(*menu, QStringLiteral("Ne plus surveiller…"))->trigger();
        QMessageBox* confirmation = sidebar.stopWatchingDialog();
        EXPECT_NE(confirmation, nullptr);
        return confirmation;
    };

    // Asking changes nothing; cancelling neither.
    QMessageBox* confirmation = ask();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(sidebar.folderToRemove(), folder);
    EXPECT_EQ(confirmation->text(), QStringLiteral("Ne plus surveiller « Watched » ?"));
    EXPECT_EQ(confirmation->informativeText(),
        QStringLiteral("Ses polices actives seront désactivées et disparaîtront de Glyphora. Aucun fichier "
                       "n'est supprimé ni déplacé."));
    EXPECT_EQ(state->folderLibrary().folders().size(), 1);
    // The buttons are found by their object names, "cancel" and "confirm", not by their text.
    confirmation->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    EXPECT_FALSE(sidebar.folderToRemove());
    EXPECT_EQ(state->folderLibrary().folders().size(), 1);
    EXPECT_EQ(state->browsing().sidebarSelection(), selection);
    QApplication::processEvents();

    confirmation = ask();
    ASSERT_NE(confirmation, nullptr);
    confirmation->findChild<QPushButton*>(QStringLiteral("confirm"))->click();
    EXPECT_FALSE(sidebar.folderToRemove());
    // Confirming switches the selection to the whole library at once, before the removal is seen
    // to finish.
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::all());
    // Removal finishes asynchronously, so the test polls until the folder list is empty and the
    // family is gone; only then are activation and the row checked.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return state->folderLibrary().folders().isEmpty()
                && !familyNames().contains(QStringLiteral("Glyphora Fixture"));
        },
        kEventuallyMs));
    EXPECT_TRUE(state->activation().activePaths().isEmpty());
    EXPECT_FALSE(sidebar.model()->indexOf(selection).isValid());
    // The files themselves stay where they were.
    EXPECT_TRUE(QFile::exists(watched + QStringLiteral("/plain-regular.ttf")));
}

// The window capture diagnostics take the first item view of the window as the sidebar list.
QAbstractItemView* firstItemView(QWidget* widget)
{
    // Depth-first in child order: the widget itself wins, then each child's subtree is searched
    // fully before the next sibling. Children that are not widgets are skipped.
    if (auto* view = qobject_cast<QAbstractItemView*>(widget))
        return view;
    for (QObject* child : widget->children()) {
        if (auto* childWidget = qobject_cast<QWidget*>(child)) {
            if (QAbstractItemView* found = firstItemView(childWidget))
                return found;
        }
    }
    return nullptr;
}

// A whole MainWindow is built from a fixture state. The sidebar must sit inside the root view's
// slot, and its list must be the first item view found by that depth-first search.
TEST(SidebarInWindow, theSidebarListIsTheFirstItemViewOfTheMainWindow)
{
    library_test::StateFixture fixture;
    auto state = fixture.make();
    SystemColorScheme scheme;
    FaceRenderer renderer;
    MainWindow window(*state, fixture.settings, scheme, renderer);
    auto* sidebar = window.findChild<Sidebar*>();
    ASSERT_NE(sidebar, nullptr);
    EXPECT_TRUE(window.rootView()->sidebarSlot()->isAncestorOf(sidebar));
    EXPECT_EQ(firstItemView(&window), sidebar->list());
}

} // namespace

// A second start read "0 familles · 0 graisses" (and zeros in the rows) until the stored index arrived,
// and a start after changes made while the program was closed showed the stored library, stale, with no
// sign that it was being checked. The counts now stay blank until a library is known, and the footer says
// that the library shown is being checked until the check ends.
TEST_F(SidebarStopWatchingTest, theFooterShowsNoZeroBeforeTheIndexAndSaysWhileTheLibraryIsChecked_zerosShowedBefore)
{
    // Something changed while the program was closed: the saved stamp no longer vouches for the records.
    ASSERT_FALSE(state->store()->setSourcesStamp("stale"));
    // The expected footer text is built from the first load's counts before the state is destroyed
    // and built again from the same builder.
    const QString counts
        = CountTexts::familiesAndFaces(state->library().families().size(), state->library().allRecords().size());
    state.reset();
    state = builder.build();
    Sidebar sidebar(SidebarParts::of(*state));
    sidebar.show();
    // Reads the whole-library row's count. The value is invalid while no library is known, so
    // validity shows whether a count is displayed.
    const auto allCount
        = [&] { return sidebar.model()->indexOf(SidebarSelection::all()).data(SidebarModel::CountRole); };
    QStringList statuses;
    // Status text is noted only while the library reports it is checking; a hidden status label is
    // noted as an empty string.
    QObject::connect(&state->library(), &LibraryState::indexMessageChanged, &sidebar, [&] {
        if (state->library().isCheckingLibrary())
            statuses.append(sidebar.footerStatusLabel()->isHidden() ? QString() : sidebar.footerStatusLabel()->text());
    });
    // What the footer and the row say at each change of the load, noted after the sidebar's own
    // connections: a load whose work ends as soon as it is handed over runs to its end before load()
    // returns.
    QStringList footers;
    QList<bool> counted;
    // note appends only changes, so footers and counted each hold the distinct successive values
    // seen across the load.
    const auto note = [&] {
        if (footers.isEmpty() || footers.last() != sidebar.footerLabel()->text())
            footers.append(sidebar.footerLabel()->text());
        if (counted.isEmpty() || counted.last() != allCount().isValid())
            counted.append(allCount().isValid());
    };
    // One lambda is bound to four load signals; the loop variable is a pointer to a member signal.
    for (const auto signal : { &LibraryState::isIndexingChanged, &LibraryState::familiesChanged,
             &LibraryState::allRecordsChanged, &LibraryState::indexMessageChanged })
        QObject::connect(&state->library(), signal, &sidebar, note);

    QCoro::waitFor(state->library().load());
    // Exactly two footer states: blank, then the counts. A zero text would show up here as an
    // extra entry.
    EXPECT_EQ(footers, (QStringList { QString(), counts }));
    EXPECT_EQ(counted, (QList<bool> { false, true }));
    // A single checking message was seen, and the status label is hidden again once load()
    // returns.
    EXPECT_EQ(statuses, QStringList { QStringLiteral("Vérification de la bibliothèque…") });
    EXPECT_TRUE(sidebar.footerStatusLabel()->isHidden());
    EXPECT_EQ(sidebar.footerLabel()->text(), counts);
    // The whole-library row counts families, matching the first number in the footer.
    EXPECT_EQ(allCount().toLongLong(), state->library().families().size());
}
