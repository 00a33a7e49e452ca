// The Google Fonts pane: its content by catalogue state, its header, publishing the shown families for the
// arrow keys, the focus request, and the arrow keys walking the pane in the main window.
#include "ui/google/GoogleFontsView.h"

#include "app/Browsing.h"
#include "app/GoogleFontsState.h"
#include "app/IdentifySession.h"
#include "app/LibraryState.h"
#include "app/Notices.h"
#include "platform/SystemColorScheme.h"
#include "render/MemoryFont.h"
#include "similarity/FontSource.h"
#include "ui/browser/BrowserView.h"
#include "ui/google/GoogleCompare.h"
#include "ui/google/GoogleFamiliesModel.h"
#include "ui/google/GoogleFontCard.h"
#include "ui/google/GoogleInspector.h"
#include "ui/google/GoogleWaterfall.h"
#include "ui/inspector/InspectorView.h"
#include "ui/panes/VirtualItemView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/RootView.h"
#include "ui/widgets/ClampedText.h"
#include "ui/widgets/ContentUnavailableView.h"
#include "ui/widgets/ProminentButton.h"

#include "GooglePaneFixture.h"

#include "ui/widgets/InstallProgressBar.h"
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace google_ui_test;
using Content = GoogleFontsView::Content;
using ViewMode = Browsing::ViewMode;

namespace {

QList<GoogleFontFamily> threeGoogleFamilies()
{
    return { make({ .family = QStringLiteral("Alpha"), .category = QStringLiteral("Serif"), .popularity = 1 }),
        make({ .family = QStringLiteral("Beta"), .category = QStringLiteral("Handwriting"), .popularity = 2 }),
        make({ .family = QStringLiteral("Gamma"), .popularity = 3 }) };
}

class GoogleFontsViewTest : public GooglePaneFixture {
protected:
    std::unique_ptr<GoogleFontsView> makeView()
    {
        auto view = std::make_unique<GoogleFontsView>(GoogleParts::of(*state), renderer);
        view->resize(900, 700);
        return view;
    }
};

TEST(GoogleFontsViewLayout, contentIsTheFirstStateThatHolds)
{
    struct Case {
        bool catalogEmpty;
        bool hasError;
        bool loading;
        bool shownEmpty;
        ViewMode mode;
        Content content;
    };
    const Case cases[] = {
        { true, true, false, true, ViewMode::grid, Content::unavailable },
        // A retry used to show the last error for its whole wait.
        { true, true, true, true, ViewMode::grid, Content::loading },
        { true, false, false, true, ViewMode::compare, Content::loading },
        { false, true, false, true, ViewMode::grid, Content::noMatch },
        { false, false, true, false, ViewMode::compare, Content::compare },
        { false, true, false, false, ViewMode::waterfall, Content::waterfall },
        { false, false, false, false, ViewMode::grid, Content::grid },
        { false, false, false, false, ViewMode::list, Content::list },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GoogleFontsView::contentFor(c.catalogEmpty, c.hasError, c.loading, c.shownEmpty, c.mode), c.content);
    }
    EXPECT_EQ(GoogleFontsView::minimumColumnWidth(34), 250);
    EXPECT_EQ(GoogleFontsView::minimumColumnWidth(50), 300);
    EXPECT_EQ(GoogleFontsView::minimumColumnWidth(60), 360);
}

TEST_F(GoogleFontsViewTest, contentFollowsTheCatalogueFromLoadingToErrorToFamilies)
{
    auto view = makeView();
    // Before any load has started.
    EXPECT_EQ(view->content(), Content::loading);
    EXPECT_EQ(view->loadingView()->findChild<QLabel*>(QStringLiteral("loadingText"))->text(),
        QStringLiteral("Chargement du catalogue Google Fonts…"));
    EXPECT_TRUE(view->countsLabel()->isHidden());

    // Coming on screen loads; with no answer from the site the error shows with a retry.
    view->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->google().googleCatalogError().has_value(); }, kEventuallyMs));
    EXPECT_EQ(view->content(), Content::unavailable);
    EXPECT_TRUE(view->unavailableView()->isVisible());
    EXPECT_EQ(view->unavailableView()->title(), QStringLiteral("Catalogue indisponible"));
    EXPECT_EQ(view->unavailableView()->description(), *state->google().googleCatalogError());
    EXPECT_TRUE(view->retryButton()->isEnabled());

    // The retry loads again, forced; the families then show in the view mode.
    client->answer(GoogleFontsCatalog::metadataURL(), 200, metadataOf(threeGoogleFamilies()));
    client->hold();
    QTest::mouseClick(view->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->google().googleCatalogLoading(); }, kEventuallyMs));
    // While the retry waits, the pane says that it loads, not the previous error.
    EXPECT_EQ(view->content(), Content::loading);
    EXPECT_TRUE(view->loadingView()->isVisible());
    EXPECT_FALSE(view->unavailableView()->isVisible());
    EXPECT_FALSE(view->refreshButton()->isEnabled());
    EXPECT_TRUE(view->loadingIndicator()->isVisible());
    client->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->google().googleCatalogLoading(); }, kEventuallyMs));
    EXPECT_EQ(view->content(), Content::grid);
    EXPECT_TRUE(view->refreshButton()->isEnabled());
    EXPECT_FALSE(view->loadingIndicator()->isVisible());
    EXPECT_EQ(namesOf(view->shown()), (QStringList { "Alpha", "Beta", "Gamma" }));

    for (const auto& [mode, content] :
        { std::pair { ViewMode::list, Content::list }, std::pair { ViewMode::waterfall, Content::waterfall },
            std::pair { ViewMode::compare, Content::compare }, std::pair { ViewMode::grid, Content::grid } }) {
        state->browsing().setViewMode(mode);
        EXPECT_EQ(view->content(), content);
    }
    EXPECT_TRUE(view->itemView()->isVisible());
    QApplication::processEvents();
    EXPECT_EQ(view->itemView()->realisedCount(), 3);
    EXPECT_TRUE(view->licenseNote()->isVisible());

    // Nothing passing the criteria: "Aucune famille", the header still counting the whole catalogue.
    view->setOnlyInstalled(true);
    EXPECT_EQ(view->content(), Content::noMatch);
    EXPECT_EQ(view->noMatchView()->title(), QStringLiteral("Aucune famille"));
    EXPECT_EQ(view->noMatchView()->description(), QStringLiteral("Aucune famille ne correspond à ces critères."));
    EXPECT_EQ(view->countsLabel()->text(), QStringLiteral("3 familles · 0 installée"));
    markInstalled(QStringLiteral("Beta"));
    EXPECT_EQ(view->countsLabel()->text(), QStringLiteral("3 familles · 1 installée"));
    EXPECT_EQ(namesOf(view->shown()), QStringList { "Beta" });
    EXPECT_EQ(view->content(), Content::grid);

    // A failed refresh leaves the families on screen.
    client->answer(GoogleFontsCatalog::metadataURL(), 500, QByteArray());
    QTest::mouseClick(view->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->google().googleCatalogLoading(); }, kEventuallyMs));
    EXPECT_EQ(view->content(), Content::grid);
    EXPECT_FALSE(state->google().googleCatalogError());
}

TEST_F(GoogleFontsViewTest, headerControlsNarrowAndOrderTheFamilies)
{
    setCatalog(threeGoogleFamilies());
    auto view = makeView();
    view->show();
    EXPECT_EQ(view->titleLabel()->text(), QStringLiteral("Google Fonts"));
    EXPECT_EQ(view->searchField()->placeholderText(), QStringLiteral("Rechercher une famille ou un designer"));
    QStringList categories;
    for (int i = 0; i < view->categoryMenu()->count(); ++i)
        categories.append(view->categoryMenu()->itemText(i));
    EXPECT_EQ(categories,
        (QStringList { "Toutes les catégories", "Sans serif", "Serif", "Display", "Manuscrite", "Monospace" }));
    QStringList sorts;
    for (int i = 0; i < view->sortMenu()->count(); ++i)
        sorts.append(view->sortMenu()->itemText(i));
    EXPECT_EQ(sorts, (QStringList { "Populaires", "Tendances", "Récentes", "Nom" }));
    EXPECT_EQ(view->installedBox()->text(), QStringLiteral("Installées"));

    view->categoryMenu()->setCurrentIndex(4);
    EXPECT_EQ(view->category(), QStringLiteral("Handwriting"));
    EXPECT_EQ(namesOf(view->shown()), QStringList { "Beta" });
    view->categoryMenu()->setCurrentIndex(0);
    QTest::keyClicks(view->searchField(), QStringLiteral("MM"));
    EXPECT_EQ(namesOf(view->shown()), QStringList { "Gamma" });
    view->searchField()->clear();
    view->sortMenu()->setCurrentIndex(3);
    EXPECT_EQ(view->sort(), GoogleFilter::Sort::name);
    view->installedBox()->setChecked(true);
    EXPECT_TRUE(view->onlyInstalled());
    EXPECT_TRUE(view->shown().isEmpty());
}

TEST_F(GoogleFontsViewTest, publishesTheShownFamiliesWhenItComesOnScreenAndWhenTheirNamesChange)
{
    setCatalog(threeGoogleFamilies());
    auto view = makeView();
    // Not on screen: nothing published.
    EXPECT_TRUE(state->google().googleArrowFamilies().isEmpty());
    view->show();
    EXPECT_EQ(namesOf(state->google().googleArrowFamilies()), (QStringList { "Alpha", "Beta", "Gamma" }));

    // A stand-in list shows whether the pane published again.
    const QList<GoogleFontFamily> marker { make({ .family = QStringLiteral("Marker") }) };
    state->google().setGoogleArrowFamilies(marker);
    markInstalled(QStringLiteral("Gamma"));
    state->browsing().setViewMode(ViewMode::list);
    QList<GoogleFontFamily> reranked = threeGoogleFamilies();
    reranked[1].trending = 4; // same names, same order
    setCatalog(reranked);
    EXPECT_EQ(namesOf(state->google().googleArrowFamilies()), QStringList { "Marker" });

    view->setQuery(QStringLiteral("a"));
    EXPECT_EQ(namesOf(state->google().googleArrowFamilies()), QStringList { "Marker" });
    view->setSort(GoogleFilter::Sort::trending);
    EXPECT_EQ(namesOf(state->google().googleArrowFamilies()), (QStringList { "Beta", "Alpha", "Gamma" }));
    view->setOnlyInstalled(true);
    EXPECT_EQ(namesOf(state->google().googleArrowFamilies()), QStringList { "Gamma" });

    // Showing it again publishes again; gone, the pane leaves the last list.
    view->hide();
    state->google().setGoogleArrowFamilies(marker);
    view->show();
    EXPECT_EQ(namesOf(state->google().googleArrowFamilies()), QStringList { "Gamma" });
    view.reset();
    EXPECT_EQ(namesOf(state->google().googleArrowFamilies()), QStringList { "Gamma" });
}

TEST_F(GoogleFontsViewTest, takesAFocusRequestWhenOnScreen)
{
    setCatalog(threeGoogleFamilies());
    state->google().setGoogleFocusFamily(QStringLiteral("Beta"));
    auto view = makeView();
    EXPECT_TRUE(view->query().isEmpty());
    view->show();
    EXPECT_EQ(view->query(), QStringLiteral("Beta"));
    EXPECT_EQ(view->searchField()->text(), QStringLiteral("Beta"));
    EXPECT_FALSE(state->google().googleFocusFamily());
    EXPECT_EQ(namesOf(state->google().googleArrowFamilies()), QStringList { "Beta" });

    // Set while the pane is on screen, it is taken at once, and the menus that would hide it let it show.
    view->setCategory(QStringLiteral("Serif"));
    view->setOnlyInstalled(true);
    state->google().setGoogleFocusFamily(QStringLiteral("Gamma"));
    EXPECT_EQ(view->query(), QStringLiteral("Gamma"));
    EXPECT_EQ(view->category(), GoogleFilter::allCategories());
    EXPECT_FALSE(view->onlyInstalled());
    EXPECT_EQ(namesOf(view->shown()), QStringList { "Gamma" });
    EXPECT_FALSE(state->google().googleFocusFamily());

    // Off screen, it waits for the pane's next coming.
    view->hide();
    state->google().setGoogleFocusFamily(QStringLiteral("Alpha"));
    EXPECT_EQ(view->query(), QStringLiteral("Gamma"));
    view->show();
    EXPECT_EQ(view->query(), QStringLiteral("Alpha"));
    EXPECT_FALSE(state->google().googleFocusFamily());
}

TEST_F(GoogleFontsViewTest, gridColumnsAndCardsFollowTheSampleSize)
{
    setCatalog(threeGoogleFamilies());
    auto view = makeView();
    view->show();
    for (const auto& [size, width] : { std::pair { 34.0, 250 }, std::pair { 50.0, 300 }, std::pair { 60.0, 360 } }) {
        state->browsing().setPreviewSize(size);
        EXPECT_EQ(view->itemView()->minimumColumnWidth(), width);
        QApplication::processEvents();
        EXPECT_EQ(view->itemView()->itemRect(0).height(), GoogleFontCard::heightFor(size, false));
    }
}

// Installing from a card, through the state's real download and install into the install folder: the
// progress while the files come, "Installée" once the registry took them, the error beside "Installer"
// when the download fails, and the removal from the card's menu.
TEST_F(GoogleFontsViewTest, aCardInstallsItsFamilyAndShowsProgressThenTheOutcome)
{
    const GoogleFontFamily slashed = make({ .family = QStringLiteral("Slash/Sans"), .popularity = 1 });
    const GoogleFontFamily absent = make({ .family = QStringLiteral("Absent"), .popularity = 2 });
    setCatalog({ slashed, absent });
    serveFamily(slashed.family, QStringLiteral("SlashSans-Regular.ttf"));
    auto view = makeView();
    view->show();
    QApplication::processEvents();
    auto cardOf = [&](const QString& family) { return view->itemCard(family); };
    GoogleFontCard* card = cardOf(slashed.family);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->installButton()->isVisible());

    client->hold();
    QTest::mouseClick(card->installButton(), Qt::LeftButton);
    EXPECT_TRUE(card->progressBar()->isVisible());
    EXPECT_FALSE(card->installButton()->isVisible());
    // Nothing counts as installed before the files are in place and registered.
    EXPECT_TRUE(state->google().googleInstalledFamilies().isEmpty());
    EXPECT_TRUE(registry.registerCalls.isEmpty());
    client->release();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return state->google().googleInstallProgress().isEmpty() && state->notices().notice().has_value(); },
        kEventuallyMs));

    // The "/" of the name is a "-" in the folder's, which holds the font under its own name and the licence.
    const QString folder = GoogleFontsCatalog::installRoot() + QStringLiteral("/Slash-Sans");
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/SlashSans-Regular.ttf")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/OFL.txt")));
    EXPECT_EQ(registry.registerCalls, QList<QStringList> { { folder + QStringLiteral("/SlashSans-Regular.ttf") } });
    EXPECT_FALSE(state->notices().notice()->isError);
    card = cardOf(slashed.family);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->shownAction(), GoogleFontCard::Action::installed);
    EXPECT_TRUE(card->installedLabel()->isVisible());
    EXPECT_FALSE(card->progressBar()->isVisible());
    EXPECT_EQ(view->countsLabel()->text(), QStringLiteral("2 familles · 1 installée"));

    // No answer for the other family: the error beside "Installer", nothing installed.
    GoogleFontCard* failing = cardOf(absent.family);
    ASSERT_NE(failing, nullptr);
    QTest::mouseClick(failing->installButton(), Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return state->google().googleInstallErrors().contains(absent.family); }, kEventuallyMs));
    failing = cardOf(absent.family);
    EXPECT_TRUE(failing->installButton()->isVisible());
    EXPECT_TRUE(failing->errorText()->isVisible());
    EXPECT_EQ(failing->errorText()->text(), state->google().googleInstallErrors().value(absent.family));
    EXPECT_FALSE(failing->errorText()->text().isEmpty());
    ASSERT_TRUE(state->notices().notice());
    EXPECT_TRUE(state->notices().notice()->isError);
    EXPECT_EQ(state->google().googleInstalledFamilies(), QSet<QString> { slashed.family });
    EXPECT_FALSE(QFileInfo::exists(GoogleFontsCatalog::installRoot() + QStringLiteral("/Absent")));

    // "Retirer" from the installed card's menu sends the folder away and brings "Installer" back.
    card = cardOf(slashed.family);
    QMenu* menu = card->popupMenu(card->mapToGlobal(QPoint(10, 10)));
    ASSERT_NE(menu, nullptr);
    QAction* remove = nullptr;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->data().toInt() == static_cast<int>(GoogleFontCard::MenuCommand::remove))
            remove = action;
    }
    ASSERT_NE(remove, nullptr);
    remove->trigger();
    menu->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->google().googleInstalledFamilies().isEmpty(); }, kEventuallyMs));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(registry.unregisterCalls, QList<QStringList> { { folder + QStringLiteral("/SlashSans-Regular.ttf") } });
    EXPECT_TRUE(cardOf(slashed.family)->installButton()->isVisible());
    EXPECT_EQ(view->countsLabel()->text(), QStringLiteral("2 familles · 0 installée"));
}

// The whole road in the main window: the sidebar brings a new pane, the down arrow walks it with
// wrap-around, the list follows, the inspector column shows the selected family.
class GoogleMainWindowTest : public GooglePaneFixture {
protected:
    SystemColorScheme systemScheme;
};

TEST_F(GoogleMainWindowTest, arrowKeysWalkThePaneAndTheListFollows)
{
    QList<GoogleFontFamily> families;
    for (int i = 0; i < 40; ++i)
        families.append(make({ .family = QStringLiteral("Family %1").arg(i), .popularity = i }));
    setCatalog(families);
    MainWindow window(*state, settings, systemScheme, renderer);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy indexing(&state->library(), &LibraryState::isIndexingChanged);
    ASSERT_TRUE(!state->library().isIndexing() || indexing.wait(kEventuallyMs));

    EXPECT_EQ(GoogleFontsView::in(window.browser()->panes()), nullptr);
    state->browsing().setViewMode(ViewMode::list);
    state->browsing().setSidebarSelection(SidebarSelection::googleFonts());
    QApplication::processEvents();
    GoogleFontsView* pane = GoogleFontsView::in(window.browser()->panes());
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_EQ(pane->content(), Content::list);
    EXPECT_EQ(state->google().googleArrowFamilies().size(), 40);
    VirtualItemView* list = pane->itemView();
    const auto onScreen = [&](const QString& family) {
        const int row = list->rowForKey(family);
        return row >= 0 && list->visibleContentRect().contains(list->itemRect(row));
    };

    // The sidebar list has the focus, as after a click on "Google Fonts".
    auto* sidebarList = window.rootView()->sidebarSlot()->findChild<QAbstractItemView*>();
    ASSERT_NE(sidebarList, nullptr);
    sidebarList->setFocus();
    QTest::keyClick(window.windowHandle(), Qt::Key_Up);
    EXPECT_EQ(state->google().googleSelectedFamily(), QStringLiteral("Family 39"));
    EXPECT_TRUE(onScreen(QStringLiteral("Family 39")));
    EXPECT_FALSE(onScreen(QStringLiteral("Family 0")));
    QTest::keyClick(window.windowHandle(), Qt::Key_Down);
    EXPECT_EQ(state->google().googleSelectedFamily(), QStringLiteral("Family 0"));
    EXPECT_TRUE(onScreen(QStringLiteral("Family 0")));
    QTest::keyClick(window.windowHandle(), Qt::Key_Down);
    EXPECT_EQ(state->google().googleSelectedFamily(), QStringLiteral("Family 1"));
    GoogleFontCard* row = pane->itemCard(QStringLiteral("Family 1"));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isSelected());

    // The inspector column shows the selected family.
    auto* inspector = qobject_cast<GoogleInspector*>(window.inspector()->googleInspector());
    ASSERT_NE(inspector, nullptr);
    EXPECT_EQ(inspector->family().family, QStringLiteral("Family 1"));

    // Leaving and coming back makes a new pane, its choices starting over.
    pane->setQuery(QStringLiteral("Family 3"));
    state->browsing().setSidebarSelection(SidebarSelection::all());
    QApplication::processEvents();
    EXPECT_EQ(GoogleFontsView::in(window.browser()->panes()), nullptr);
    state->browsing().setSidebarSelection(SidebarSelection::googleFonts());
    QApplication::processEvents();
    GoogleFontsView* again = GoogleFontsView::in(window.browser()->panes());
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->query().isEmpty());
    EXPECT_EQ(state->google().googleArrowFamilies().size(), 40);
}

// Opening a Google match from the identify sheet once left the inspector on the family inspected before,
// with its "Installer" button; a search or a filter that hid the inspected family left it there too.
TEST_F(GoogleMainWindowTest, openingAMatchSelectsItAndASelectionTheListHidesIsCleared)
{
    setCatalog(threeGoogleFamilies());
    MainWindow window(*state, settings, systemScheme, renderer);
    window.show();
    // The browser, and the pane in it, show once the library is loaded.
    QSignalSpy indexing(&state->library(), &LibraryState::isIndexingChanged);
    ASSERT_TRUE(!state->library().isIndexing() || indexing.wait(kEventuallyMs));
    state->browsing().setSidebarSelection(SidebarSelection::googleFonts());
    QApplication::processEvents();
    GoogleFontsView* pane = GoogleFontsView::in(window.browser()->panes());
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->isVisible());
    InspectorView* inspector = window.inspector();
    const auto inspected = [&]() -> QString {
        if (inspector->currentWidget() == inspector->emptyState())
            return QStringLiteral("empty");
        auto* google = qobject_cast<GoogleInspector*>(inspector->googleInspector());
        return google && inspector->currentWidget()->isAncestorOf(google) ? google->family().family
                                                                          : QStringLiteral("other");
    };
    state->google().setGoogleSelectedFamily(QStringLiteral("Alpha"));
    EXPECT_EQ(inspected(), QStringLiteral("Alpha"));

    // The pane on screen with Alpha inspected: a Google match of Beta opens beside Beta, alone.
    IdentifySession session(*state, settings);
    session.open({ std::make_shared<const FontSource>(QStringLiteral("Beta"), MemoryFont()), 0.9f });
    EXPECT_EQ(namesOf(pane->shown()), QStringList { "Beta" });
    EXPECT_EQ(state->google().googleSelectedFamily(), QStringLiteral("Beta"));
    EXPECT_EQ(inspected(), QStringLiteral("Beta"));

    // A search that hides the inspected family clears it; the inspector shows its empty state.
    pane->setQuery(QStringLiteral("Gamma"));
    EXPECT_EQ(state->google().googleSelectedFamily(), std::nullopt);
    EXPECT_EQ(inspected(), QStringLiteral("empty"));
    // So does a filter, and a family kept in view stays selected.
    pane->setQuery(QString());
    state->google().setGoogleSelectedFamily(QStringLiteral("Alpha"));
    pane->setCategory(QStringLiteral("Serif"));
    EXPECT_EQ(state->google().googleSelectedFamily(), QStringLiteral("Alpha"));
    EXPECT_EQ(inspected(), QStringLiteral("Alpha"));
    pane->setCategory(QStringLiteral("Handwriting"));
    EXPECT_EQ(state->google().googleSelectedFamily(), std::nullopt);
    EXPECT_EQ(inspected(), QStringLiteral("empty"));
    // Selecting a family the list does not show selects nothing.
    state->google().setGoogleSelectedFamily(QStringLiteral("Gamma"));
    EXPECT_EQ(state->google().googleSelectedFamily(), std::nullopt);
}

} // namespace
