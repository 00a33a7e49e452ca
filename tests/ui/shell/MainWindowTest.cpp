/*
 * Builds the whole MainWindow over the fixture's AppState and checks its shell. It covers the
 * designed and restored geometry, toolbar order and hover help, the view-mode picker and menus,
 * the two-way bindings between toolbar controls and browsing state, keyboard routing, and what the
 * detail area and sidebar show while a library loads. A load is covered both when freshly indexed
 * and when read from a stored index. MainWindowTest shows a window in SetUp, and its loading tests
 * replace state and window, then hook library signals before show() so every step of the load is
 * observed. UnopenableStoreTest builds its own state over a store path that cannot be created, and
 * SimilarFontsWiringTest waits for fingerprints built from fixture fonts.
 */
#include "ui/shell/MainWindow.h"
#include "app/Browsing.h"

#include "app/LibraryState.h"
#include "app/Prompts.h"
#include "app/UserLists.h"
#include "app/VisibleFamilies.h"
#include "platform/SystemColorScheme.h"
#include "render/FaceRenderer.h"
#include "similarity/FingerprintIndex.h"
#include "ui/browser/BrowserView.h"
#include "ui/browser/VisibleFamiliesModel.h"
#include "ui/inspector/GlyphMapView.h"
#include "ui/inspector/InspectorContent.h"
#include "ui/inspector/InspectorView.h"
#include "ui/inspector/OpenTypePanel.h"
#include "ui/inspector/SimilarFontRow.h"
#include "ui/inspector/SimilarFontsPanel.h"
#include "ui/inspector/VariableAxisPanel.h"
#include "ui/panes/Panes.h"
#include "ui/shell/DarkModeSwitch.h"
#include "ui/shell/DetailArea.h"
#include "ui/shell/LibrarySearchField.h"
#include "ui/shell/MainToolbar.h"
#include "ui/shell/PreviewTextField.h"
#include "ui/shell/RootView.h"
#include "ui/shell/ViewModePicker.h"
#include "ui/sidebar/Sidebar.h"
#include "ui/sidebar/SidebarModel.h"
#include "ui/widgets/ContentUnavailableView.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/LinkButton.h"

#include "../../app/LibraryTestSupport.h"
#include "Eventually.h"
#include "ShellFixture.h"

#include <QCoro/QCoroTask>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

namespace {

class MainWindowTest : public ShellFixture {
protected:
    void SetUp() override
    {
        // The window is built on the fixture's state and settings and on this fixture's scheme and
        // renderer, all by reference, then shown so its load starts.
        window = std::make_unique<MainWindow>(*state, settings, systemScheme, renderer);
        window->show();
    }

    MainToolbar* toolbar() const { return window->toolbar(); }

    // Notes, from now on, what the detail area shows at each change of the library, after the area's own
    // connections: the load that showing the window starts may end before show() returns.
    void noteDetailContent()
    {
        // The detail area is captured once, and the connections use window.get() as context, so
        // they are dropped when the window is destroyed.
        DetailArea* detail = window->rootView()->detailArea();
        shown.clear();
        // These three signals are where the detail area's content can change; connecting after the
        // window's own connections means each note sees the content the area already switched to.
        for (const auto signal :
            { &LibraryState::isIndexingChanged, &LibraryState::isBuildingIndexChanged, &LibraryState::familiesChanged })
            QObject::connect(&state->library(), signal, window.get(), [this, detail] {
                // Only changes are recorded, so equal consecutive contents collapse and shown
                // reads as a sequence such as indexing followed by browser.
                if (shown.isEmpty() || shown.last() != detail->content())
                    shown.append(detail->content());
            });
    }

    // A second start: the window and state go, one font is indexed and stored, and a new state and window
    // (not shown yet) come up on that stored index.
    // `first` runs on the first state once its load has ended.
    void startAgainOnAStoredIndex(const std::function<void(AppState&)>& first = {})
    {
        // The window goes before the state because it holds references into it.
        window.reset();
        state.reset();
        // A single fixture font makes the stored index hold exactly one family, which the later
        // tests count.
        sandbox.setFontFolders({ sandbox.copyFixtures(QStringLiteral("fonts"), { QStringLiteral("mono.ttf") }) });
        {
            // The first state lives only in this block: it loads and stores its index, lets first
            // edit it, and is destroyed before the second state opens the same store.
            const std::unique_ptr<AppState> before = builder.build();
            QCoro::waitFor(before->library().load());
            if (first)
                first(*before);
        }
        state = builder.build();
        // The new window is left hidden so callers can connect their observers before show()
        // starts the read.
        window = std::make_unique<MainWindow>(*state, settings, systemScheme, renderer);
    }

    SystemColorScheme systemScheme;
    FaceRenderer renderer;
    // Declared after systemScheme and renderer, the window is destroyed before them, so it never
    // outlives what it was built on.
    std::unique_ptr<MainWindow> window;
    // Filled only by noteDetailContent, with distinct consecutive contents.
    QList<DetailArea::Content> shown;
};

TEST_F(MainWindowTest, windowHasItsDesignedSizes)
{
    EXPECT_EQ(window->minimumSize(), QSize(980, 540));
    EXPECT_EQ(window->size(), QSize(1360, 860));
    // Widths settle only once layout events are processed, so reading them before this would give
    // sizes from before layout.
    QApplication::processEvents();
    EXPECT_EQ(toolbar()->previewTextField()->width(), MainToolbar::kPreviewIdealWidth);
    EXPECT_EQ(toolbar()->searchField()->width(), LibrarySearchField::kIdealWidth);
    EXPECT_EQ(window->rootView()->sidebarSlot()->width(), RootView::kSidebarIdealWidth);
    EXPECT_EQ(window->rootView()->inspectorSlot()->width(), RootView::kInspectorIdealWidth);

    // At the smallest size every control stays on the toolbar, inside the window.
    window->resize(window->minimumSize());
    QApplication::processEvents();
    // The inspector button is the last toolbar item, so its right edge lying within the toolbar's
    // width shows no control was pushed out.
    const QRect inspector = toolbar()->inspectorButton()->geometry();
    EXPECT_TRUE(toolbar()->inspectorButton()->isVisible());
    EXPECT_LE(inspector.right(), toolbar()->width());
    EXPECT_GE(toolbar()->previewTextField()->width(), MainToolbar::kPreviewMinimumWidth);
    EXPECT_GE(toolbar()->searchField()->width(), LibrarySearchField::kMinimumWidth);
}

TEST_F(MainWindowTest, theNextWindowComesBackAtTheSizeAndPlaceTheLastOneHad)
{
    // This geometry is saved when the window closes and read back by the next window's
    // constructor.
    window->setGeometry(120, 90, 1100, 700);
    QApplication::processEvents();
    const QRect kept = window->geometry();
    window->close();
    window.reset();
    MainWindow next(*state, settings, systemScheme, renderer);
    EXPECT_EQ(next.geometry(), kept);

    // What is stored is checked: a value that is not a geometry leaves the default size.
    struct Case {
        const char* what;
        QVariant stored;
    };
    // Three bad stored values: text that does not parse as a geometry, oversized text, and a
    // number; each must leave the default size.
    const Case cases[] = {
        { "not a geometry", QStringLiteral("bm90IGEgZ2VvbWV0cnk=") },
        { "far too long", QString(100000, QLatin1Char('A')) },
        { "not text", 42 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.setValue(QLatin1String(MainWindow::kGeometryKey), c.stored);
        // The constructor reads the settings, so the size can be checked without showing the
        // window.
        const MainWindow fresh(*state, settings, systemScheme, renderer);
        EXPECT_EQ(fresh.size(), QSize(MainWindow::kDefaultWidth, MainWindow::kDefaultHeight));
    }
}

// A window saved mostly off the screen (a monitor unplugged since, a screen smaller than the one it was saved on)
// came back where it was, most of it out of reach. It comes back whole on the screen, frame included, moved the
// least, at its size as far as the screen allows.
TEST_F(MainWindowTest, mendedAWindowSavedMostlyOffTheScreenComesBackWholeOnIt_itCameBackWhereItWas)
{
    // The expected rects below are worked out for a 1920 by 1080 screen, so any other screen stops
    // the test here.
    const QRect available = window->screen()->availableGeometry();
    ASSERT_EQ(available, QRect(0, 0, 1920, 1080)) << "the test programs' screen";
    struct Case {
        const char* name;
        QRect saved;
        QRect restored;
    };
    // The offscreen platform's frame is 2 pixels all round.
    const Case cases[] = {
        { "past the bottom-right corner", QRect(1700, 900, 1100, 700), QRect(818, 378, 1100, 700) },
        { "off the left edge", QRect(-900, 300, 1100, 700), QRect(2, 300, 1100, 700) },
        { "right of the screen, where a second one was", QRect(2400, 200, 1100, 700), QRect(818, 200, 1100, 700) },
        { "taller than the screen", QRect(300, 500, 1100, 1400), QRect(300, 2, 1100, 1076) },
        { "whole on the screen", QRect(120, 90, 1100, 700), QRect(120, 90, 1100, 700) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The saving window is scoped, so its close has stored its geometry before next is
            // built.
            MainWindow saving(*state, settings, systemScheme, renderer);
            saving.show();
            saving.setGeometry(c.saved);
            QApplication::processEvents();
            saving.close();
        }
        MainWindow next(*state, settings, systemScheme, renderer);
        EXPECT_EQ(next.geometry(), c.restored);
        next.show();
        QApplication::processEvents();
        // frameGeometry includes the frame, so this checks that the frame also lies inside the
        // available area.
        EXPECT_TRUE(available.contains(next.frameGeometry()));
    }
}

TEST_F(MainWindowTest, detailColumnHoldsTheBrowser)
{
    ASSERT_NE(window->browser(), nullptr);
    EXPECT_EQ(window->browser()->parentWidget(), window->rootView()->detailArea()->browserSlot());
}

// The window lists the browser's side panes: each sidebar item brings its own on screen.
TEST_F(MainWindowTest, eachSidePaneShowsForItsSidebarItem)
{
    // The test waits for the initial indexing to end before installing its own records, so the
    // load is not running alongside them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->library().isIndexing(); }, kEventuallyMs));
    AppStateLibraryTestAccess::install(*state, library_test::records({ { .family = QStringLiteral("Alpha") } }));
    struct Case {
        SidebarSelection selection;
        const char* pane;
    };
    const Case cases[] = {
        { SidebarSelection::googleFonts(), "GoogleFontsView" },
        { SidebarSelection::adobeFonts(), "AdobeFontsView" },
        { SidebarSelection::duplicates(), "DuplicatesView" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pane);
        state->browsing().setSidebarSelection(c.selection);
        QApplication::processEvents();
        // pane() gives the kind of the selected sidebar item, and it is nullopt for "all", where
        // the plain browser shows.
        EXPECT_EQ(window->browser()->pane(), c.selection.kind());
        const PaneSlot* slot = window->browser()->panes().slot(c.selection.kind());
        ASSERT_NE(slot, nullptr);
        ASSERT_NE(slot->paneWidget(), nullptr);
        // The pane's class is compared by its meta-object name, so the test needs none of the pane
        // types.
        EXPECT_STREQ(slot->paneWidget()->metaObject()->className(), c.pane);
        EXPECT_TRUE(slot->paneWidget()->isVisible());
    }
    state->browsing().setSidebarSelection(SidebarSelection::all());
    QApplication::processEvents();
    EXPECT_EQ(window->browser()->pane(), std::nullopt);
}

TEST_F(MainWindowTest, toolbarHoldsItsItemsInOrder)
{
    QStringList items;
    for (QAction* action : toolbar()->actions()) {
        QWidget* widget = toolbar()->widgetForAction(action);
        // Flexible spaces have widgets too, but they are skipped so that only the controls are
        // listed, in order.
        if (widget && action->objectName() != QLatin1String("FlexibleSpace"))
            items.append(widget->objectName());
    }
    EXPECT_EQ(items,
        (QStringList { "ViewModePicker", "IdentifyButton", "DarkModeSwitch", "PreviewTextField", "ShuffleButton",
            "PreviewSizeControl", "LibrarySearchField", "InspectorButton" }));

    // Every control carries its hover bubble.
    const QList<QWidget*> decorated = { toolbar()->viewModePicker(), toolbar()->identifyButton(),
        toolbar()->darkModeSwitch(), toolbar()->previewTextField()->lineEdit(),
        toolbar()->previewTextField()->presetButton(), toolbar()->shuffleButton(), toolbar()->previewSizeControl(),
        toolbar()->searchField(), toolbar()->searchField()->clearButton(), toolbar()->inspectorButton() };
    // anchorOf gives null for a widget without hover help, so each control, including the inner
    // line edit and buttons, must have one.
    for (QWidget* control : decorated) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_NE(HoverHelp::anchorOf(control), nullptr);
    }
    EXPECT_EQ(HoverHelp::anchorOf(toolbar()->identifyButton())->title(), QStringLiteral("Identifier une police"));
    EXPECT_EQ(HoverHelp::anchorOf(toolbar()->inspectorButton())->title(), QStringLiteral("Inspecteur"));
    EXPECT_EQ(HoverHelp::anchorOf(toolbar()->shuffleButton())->title(), QStringLiteral("Font Shuffle"));
    EXPECT_TRUE(HoverHelp::anchorOf(toolbar()->shuffleButton())
                    ->detail()
                    .startsWith(QStringLiteral("Sélectionnez du texte dans DaVinci Resolve, cliquez ici")));
}

TEST_F(MainWindowTest, viewModePickerOffersTheFourModesExceptForDuplicates)
{
    HoverAnchor* anchor = HoverHelp::anchorOf(toolbar()->viewModePicker());
    ASSERT_NE(anchor, nullptr);
    // A segmented anchor carries one title and one detail per segment, in segment order.
    EXPECT_TRUE(anchor->isSegmented());
    EXPECT_EQ(anchor->segmentTitles(), (QStringList { "Grille", "Liste", "Cascade", "Comparer" }));
    EXPECT_EQ(anchor->segmentDetails().first(), QStringLiteral("Les polices en vignettes."));
    QStringList symbols;
    for (QToolButton* segment : toolbar()->viewModePicker()->segments())
        symbols.append(segment->property("symbol").toString());
    EXPECT_EQ(symbols,
        (QStringList { "square.grid.2x2", "list.bullet", "arrow.up.and.down.text.horizontal", "rectangle.split.1x2" }));

    struct Case {
        SidebarSelection selection;
        bool shown;
    };
    // The duplicates selection appears twice, so the picker is checked hiding and showing again;
    // it hides only for duplicates.
    const Case cases[] = {
        { SidebarSelection::duplicates(), false },
        { SidebarSelection::tag(QStringLiteral("titres")), true },
        { SidebarSelection::duplicates(), false },
        { SidebarSelection::googleFonts(), true },
        { SidebarSelection::all(), true },
    };
    for (const Case& c : cases) {
        state->browsing().setSidebarSelection(c.selection);
        EXPECT_EQ(toolbar()->viewModePickerAction()->isVisible(), c.shown);
    }

    // A segment sets the chosen mode; the checked segment and the menu follow it.
    QTest::mouseClick(toolbar()->viewModePicker()->segments().at(2), Qt::LeftButton);
    EXPECT_EQ(state->browsing().viewMode(), Browsing::ViewMode::waterfall);
    QAction* waterfall = window->viewModeMenu()->actions().at(2);
    EXPECT_EQ(waterfall->text(), QStringLiteral("Cascade"));
    EXPECT_TRUE(waterfall->isChecked());
    // Triggering menu action 3 must check segment 3, which shows that the picker and menu both
    // follow the browsing state.
    window->viewModeMenu()->actions().at(3)->trigger();
    EXPECT_EQ(state->browsing().viewMode(), Browsing::ViewMode::compare);
    EXPECT_TRUE(toolbar()->viewModePicker()->segments().at(3)->isChecked());
}

TEST_F(MainWindowTest, pointerOverASegmentAsksForThatSegmentsBubble)
{
    HoverAnchor* anchor = HoverHelp::anchorOf(toolbar()->viewModePicker());
    const QList<QToolButton*> segments = toolbar()->viewModePicker()->segments();
    // The segments are visited out of order, so currentSegment must follow the pointer rather than
    // step along.
    for (int i : { 2, 0, 3 }) {
        QTest::mouseMove(segments.at(i), segments.at(i)->rect().center());
        ASSERT_TRUE(anchor->currentSegment());
        EXPECT_EQ(*anchor->currentSegment(), i);
    }
}

TEST_F(MainWindowTest, menuPickerSetsTheChosenModeEvenWhileTheDuplicatesShow)
{
    state->browsing().setSidebarSelection(SidebarSelection::duplicates());
    // The menu stores the chosen mode even while the picker is hidden, and effectiveViewMode stays
    // grid as long as duplicates show.
    window->viewModeMenu()->actions().at(1)->trigger();
    EXPECT_EQ(state->browsing().viewMode(), Browsing::ViewMode::list);
    EXPECT_EQ(state->browsing().effectiveViewMode(), Browsing::ViewMode::grid);
    EXPECT_TRUE(window->viewModeMenu()->actions().at(1)->isChecked());
}

TEST_F(MainWindowTest, sizeBubbleShowsTheWholeNumberOfPoints)
{
    struct Case {
        double size;
        const char* detail;
    };
    // The detail drops the fraction, never rounding up: 34.9 gives "34 pt" and 71.999 gives "71
    // pt".
    const Case cases[] = { { 34.9, "34 pt" }, { 12, "12 pt" }, { 110, "110 pt" }, { 71.999, "71 pt" } };
    for (const Case& c : cases) {
        EXPECT_EQ(MainToolbar::sizeHelpDetail(c.size), QString::fromUtf8(c.detail));
        // The static helper is checked first, then again through the state, so the anchor must
        // update at each setPreviewSize.
        state->browsing().setPreviewSize(c.size);
        HoverAnchor* anchor = HoverHelp::anchorOf(toolbar()->previewSizeControl());
        EXPECT_EQ(anchor->title(), QStringLiteral("Taille d'aperçu"));
        EXPECT_EQ(anchor->detail(), QString::fromUtf8(c.detail));
    }
}

TEST_F(MainWindowTest, sizeSliderAndSampleTextAreBoundToTheState)
{
    QSlider* slider = toolbar()->previewSizeSlider();
    // The slider works in points times kSliderScale: 4250 reads back as 42.5 points and 20 points
    // sets 2000, so the scale is 100.
    EXPECT_EQ(slider->minimum(), 12 * MainToolbar::kSliderScale);
    EXPECT_EQ(slider->maximum(), 110 * MainToolbar::kSliderScale);
    slider->setValue(4250);
    EXPECT_DOUBLE_EQ(state->browsing().previewSize(), 42.5);
    state->browsing().setPreviewSize(20);
    EXPECT_EQ(slider->value(), 2000);

    QLineEdit* sample = toolbar()->previewTextField()->lineEdit();
    EXPECT_EQ(sample->text(), state->browsing().previewText());
    // The field is cleared first so the two typed keys make up the whole preview text.
    sample->clear();
    QTest::keyClicks(sample, QStringLiteral("Ab"));
    EXPECT_EQ(state->browsing().previewText(), QStringLiteral("Ab"));
    state->browsing().setPreviewText(QStringLiteral("Hamburgefonstiv"));
    EXPECT_EQ(sample->text(), QStringLiteral("Hamburgefonstiv"));
}

TEST_F(MainWindowTest, identifyButtonOpensTheIdentifySheetAndInspectorButtonFlipsTheColumn)
{
    QTest::mouseClick(toolbar()->identifyButton(), Qt::LeftButton);
    EXPECT_TRUE(state->prompts().showIdentify());

    RootView* root = window->rootView();
    // The inspector column starts shown, and each click on the inspector button flips it.
    EXPECT_TRUE(root->showInspector());
    EXPECT_TRUE(root->inspectorSlot()->isVisible());
    QTest::mouseClick(toolbar()->inspectorButton(), Qt::LeftButton);
    EXPECT_FALSE(root->showInspector());
    EXPECT_FALSE(root->inspectorSlot()->isVisible());
    QTest::mouseClick(toolbar()->inspectorButton(), Qt::LeftButton);
    EXPECT_TRUE(root->inspectorSlot()->isVisible());
}

TEST_F(MainWindowTest, ctrlFReachesTheSearchFieldFromAnywhereInTheWindow)
{
    // Shortcuts need an active window, so activation is awaited before the key is sent.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QLineEdit* sample = toolbar()->previewTextField()->lineEdit();
    sample->setFocus();
    // Ctrl+F is pressed in the preview text field, another line edit, and must still reach the
    // search field, so the shortcut acts across the whole window.
    QTest::keyClick(sample, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(toolbar()->searchField()->lineEdit()->hasFocus());
}

TEST_F(MainWindowTest, menusHoldTheirCommandsWithoutANewWindowItem)
{
    // Separators become "---" so their positions show in the compared lists.
    const auto titles = [](QMenu* menu) {
        QStringList result;
        for (QAction* action : menu->actions())
            result.append(action->isSeparator() ? QStringLiteral("---") : action->text());
        return result;
    };
    EXPECT_EQ(titles(window->fileMenu()),
        (QStringList {
            "Exporter une planche de spécimen…", "Exporter toutes les polices visibles…", "---", "Quitter" }));
    EXPECT_EQ(titles(window->viewMenu()),
        (QStringList { "Affichage", "---", "Identifier une police depuis une image…",
            "Surveiller un dossier de polices…", "Gérer la bibliothèque…", "Reconstruire l'index" }));
    // Shortcuts are checked by position: 2 is the identify item, 3 watches a folder, 4 manages the
    // library, and the last item rebuilds the index.
    EXPECT_EQ(window->viewMenu()->actions().at(2)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+I")));
    EXPECT_EQ(window->viewMenu()->actions().at(4)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+L")));
    EXPECT_EQ(window->viewMenu()->actions().at(3)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    EXPECT_EQ(titles(window->viewModeMenu()), (QStringList { "Grille", "Liste", "Cascade", "Comparer" }));
    EXPECT_EQ(window->viewMenu()->actions().last()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+R")));
}

TEST_F(MainWindowTest, showingTheWindowLoadsTheLibraryBehindTheIndexingScreen)
{
    // A window of its own over a state without an index, watched from before it is shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->library().isIndexing(); }, kEventuallyMs));
    window.reset();
    state = builder.withStorePath(sandbox.path(QStringLiteral("new-index.sqlite"))).build();
    window = std::make_unique<MainWindow>(*state, settings, systemScheme, renderer);
    ASSERT_TRUE(state->library().families().isEmpty());
    // The observer is connected before show(), so the load's first steps are recorded too.
    noteDetailContent();
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->library().isIndexing(); }, kEventuallyMs));
    // The indexing screen must have appeared at some point, and the browser must be what is left
    // at the end.
    EXPECT_TRUE(shown.contains(DetailArea::Content::indexing));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), DetailArea::Content::browser);
}

TEST_F(MainWindowTest, aStoredIndexIsReadWithoutTheIndexingScreen)
{
    // The first launch builds behind the indexing screen; the next reads the stored index, which once
    // flashed the screen and its "first launch only" note at every launch. The first build may already
    // have ended while the window was shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->library().isIndexing(); }, kEventuallyMs));
    startAgainOnAStoredIndex();
    noteDetailContent();
    // Showing starts the read, which may end before show() returns on a busy machine.
    QSignalSpy read(&state->library(), &LibraryState::isIndexingChanged);
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !read.isEmpty() && !state->library().isIndexing(); }, kEventuallyMs));
    // Reading a stored index must never switch the detail area to the indexing screen.
    EXPECT_FALSE(shown.contains(DetailArea::Content::indexing));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), DetailArea::Content::browser);
    // The stored index was built from one fixture font, so one family is read back.
    EXPECT_EQ(state->library().families().size(), 1);
}

TEST_F(MainWindowTest, aStoredIndexIsReadWithoutTheEmptyLibraryText_itShowedUntilTheBrowserCaughtUp)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->library().isIndexing(); }, kEventuallyMs));
    startAgainOnAStoredIndex();
    DetailArea* detail = window->rootView()->detailArea();
    auto* browser = window->findChild<BrowserView*>();
    ASSERT_NE(browser, nullptr);
    // At every step of the read, after the views' own connections: the sidebar already counts the
    // families when they arrive, and the browser must not call the library empty meanwhile.
    int emptyTextShown = 0;
    // Counts every observed moment where the detail area shows the browser while its empty-library
    // view would also be visible.
    const auto note = [&] {
        // isVisibleTo asks whether the view would show within the window, whatever the window's
        // own shown state.
        if (detail->content() == DetailArea::Content::browser && browser->emptyLibraryView()->isVisibleTo(window.get()))
            ++emptyTextShown;
    };
    for (const auto signal : { &LibraryState::isIndexingChanged, &LibraryState::familiesChanged,
             &LibraryState::storedRecordsShown, &LibraryState::indexMessageChanged })
        QObject::connect(&state->library(), signal, window.get(), note);
    QSignalSpy read(&state->library(), &LibraryState::isIndexingChanged);
    window->show();
    // A note right after show() catches a state reached before any signal fired.
    note();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !read.isEmpty() && !state->library().isIndexing(); }, kEventuallyMs));
    EXPECT_EQ(emptyTextShown, 0);
    // Pending events are processed so the browser has caught up before its grid and single row are
    // checked.
    QApplication::processEvents();
    EXPECT_EQ(browser->content(), BrowserView::Content::grid);
    EXPECT_EQ(browser->model()->rowCount(), 1);
}

// For a moment of a second start the sidebar said "Favoris 0" beside a favourite and had no Collections or
// Tags section: the lists are read after the stored families. Their counts are blank until they are read,
// and their sections come with their rows.
TEST_F(MainWindowTest, aStoredIndexIsReadWithoutEmptyListsInTheSidebar_itShowedFavoris0)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->library().isIndexing(); }, kEventuallyMs));
    // The first state marks the one family as favourite, puts it in a new collection and gives it
    // a tag, so the stored lists hold one of each.
    startAgainOnAStoredIndex([](AppState& first) {
        const QString family = first.library().families().first().name;
        first.userLists().toggleFavorite(family);
        first.userLists().createCollection(QStringLiteral("Projets"));
        first.userLists().addToCollection(first.userLists().collections().first().id, { family });
        first.userLists().setTag(QStringLiteral("client"), { family }, true);
    });
    const SidebarModel& sidebar = *window->findChild<Sidebar*>()->model();
    // What the sidebar shows of the lists, at every step of the read, after its own connections.
    QStringList seen;
    const auto note = [&] {
        // A missing section header is shown as "none", and an existing one as its row count.
        const auto rowsOf = [&](SidebarModel::SectionId id) {
            const QModelIndex header = sidebar.sectionIndex(id);
            return header.isValid() ? QString::number(sidebar.rowCount(header)) : QStringLiteral("none");
        };
        const QModelIndex favorites = sidebar.indexOf(SidebarSelection::favorites());
        // An invalid count is shown as "-", the blank count the sidebar gives before the lists are
        // read.
        const QVariant count = favorites.data(SidebarModel::CountRole);
        const QString step
            = QStringLiteral("Favoris %1, collections %2, tags %3")
                  .arg(count.isValid() ? count.toString() : QStringLiteral("-"),
                      rowsOf(SidebarModel::SectionId::collections), rowsOf(SidebarModel::SectionId::tags));
        if (seen.isEmpty() || seen.last() != step)
            seen.append(step);
    };
    for (const auto signal : { &LibraryState::isIndexingChanged, &LibraryState::familiesChanged,
             &LibraryState::storedRecordsShown, &LibraryState::indexMessageChanged })
        QObject::connect(&state->library(), signal, window.get(), note);
    // Model resets and data changes are noted too, since the sidebar can change with no library
    // signal.
    QObject::connect(&sidebar, &QAbstractItemModel::modelReset, window.get(), note);
    QObject::connect(&sidebar, &QAbstractItemModel::dataChanged, window.get(), note);
    QSignalSpy read(&state->library(), &LibraryState::isIndexingChanged);
    window->show();
    note();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !read.isEmpty() && !state->library().isIndexing(); }, kEventuallyMs));
    // A last note after the read catches the lists arriving after the final library signal.
    note();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last(), QStringLiteral("Favoris 1, collections 1, tags 1"));
    // Every step must be either the final one or the all-blank one, so a zero favourite count or a
    // section without rows fails here.
    for (const QString& step : std::as_const(seen))
        EXPECT_TRUE(step == seen.last() || step == QStringLiteral("Favoris -, collections none, tags none"))
            << step.toStdString();
}

// A standalone fixture rather than ShellFixture, so the test builds its own state with its own
// scheduler, settings and store path.
class UnopenableStoreTest : public ::testing::Test {
protected:
    Sandbox sandbox;
    FakeScheduler scheduler;
    // Settings is built from the sandbox, which is declared first and so is already constructed.
    Settings settings { sandbox.path(QStringLiteral("defaults.json")) };
    SystemColorScheme systemScheme;
    FaceRenderer renderer;
    StateBuilder builder;
};

TEST_F(UnopenableStoreTest, windowShowsTheStoreErrorAndStaysUsable)
{
    // A file where the database's folder should be: no database can be made there.
    const QString notAFolder = sandbox.path(QStringLiteral("not-a-folder"));
    // An empty file is created at the path, and the store path then runs through it as if it were
    // a folder.
    if (QFile file(notAFolder); file.open(QIODevice::WriteOnly))
        file.close();
    const std::unique_ptr<AppState> built = builder.withScheduler(&scheduler)
                                                .withSettings(&settings)
                                                .withStorePath(notAFolder + QStringLiteral("/index.sqlite"))
                                                .build();
    AppState& state = *built;
    // The failure is reported when the state is built, before any window exists.
    ASSERT_TRUE(state.library().loadError());
    MainWindow window(state, settings, systemScheme, renderer);
    window.show();
    QApplication::processEvents();
    DetailArea* detail = window.rootView()->detailArea();
    // The window shows the unavailable screen, is not indexing, and keeps a working toolbar whose
    // search still writes to the browsing state.
    EXPECT_EQ(detail->content(), DetailArea::Content::unavailable);
    EXPECT_FALSE(state.library().isIndexing());
    EXPECT_TRUE(window.toolbar()->isEnabled());
    QTest::keyClicks(window.toolbar()->searchField()->lineEdit(), QStringLiteral("a"));
    EXPECT_EQ(state.browsing().filters().search, QStringLiteral("a"));
}

} // namespace

namespace {

TEST_F(MainWindowTest, arrowKeysStepThroughTheShownFamiliesWhereverTheFocusIsButInText)
{
    QSignalSpy indexing(&state->library(), &LibraryState::isIndexingChanged);
    // If indexing is under way, the test waits up to thirty seconds for it to change; if not, it
    // goes on at once.
    ASSERT_TRUE(!state->library().isIndexing() || indexing.wait(30000));
    AppStateLibraryTestAccess::install(*state,
        library_test::records({ { .family = QStringLiteral("Alpha") }, { .family = QStringLiteral("Beta") },
            { .family = QStringLiteral("Gamma") } }));
    const QList<FontFamily> visible = state->visibleFamilies().families();
    ASSERT_EQ(visible.size(), 3);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    // The sidebar list has the focus, yet its selection stays: the arrows move through the families.
    auto* sidebarList = window->rootView()->sidebarSlot()->findChild<QAbstractItemView*>();
    ASSERT_NE(sidebarList, nullptr);
    sidebarList->setFocus();
    const QModelIndex sidebarCurrent = sidebarList->currentIndex();
    // The key goes to the window handle and reaches the focused sidebar list, yet the window turns
    // it into a family step; the first Down picks the first visible family.
    QTest::keyClick(window->windowHandle(), Qt::Key_Down);
    EXPECT_EQ(state->browsing().selectedFamily(), visible.first().name);
    QTest::keyClick(window->windowHandle(), Qt::Key_Down);
    EXPECT_EQ(state->browsing().selectedFamily(), visible.at(1).name);
    QTest::keyClick(window->windowHandle(), Qt::Key_Up);
    EXPECT_EQ(state->browsing().selectedFamily(), visible.first().name);
    // The sidebar's current index and selection are unchanged, so the arrows never moved the list.
    EXPECT_EQ(sidebarList->currentIndex(), sidebarCurrent);
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::all());

    // Text being typed keeps its arrows.
    toolbar()->previewTextField()->lineEdit()->setFocus();
    QTest::keyClick(window->windowHandle(), Qt::Key_Down);
    EXPECT_EQ(state->browsing().selectedFamily(), visible.first().name);
}

} // namespace

namespace {

TEST_F(MainWindowTest, familyMenuOffersTheSpecimenExports)
{
    QSignalSpy indexing(&state->library(), &LibraryState::isIndexingChanged);
    ASSERT_TRUE(!state->library().isIndexing() || indexing.wait(30000));
    AppStateLibraryTestAccess::install(*state, library_test::records({ { .family = QStringLiteral("Alpha") } }));
    QApplication::processEvents();
    // The menu is opened at a point inside the window, mapped to global coordinates as a context
    // menu expects.
    window->browser()->showFamilyMenu(QStringLiteral("Alpha"), window->mapToGlobal(QPoint(200, 200)));
    FontContextMenu* menu = window->browser()->familyMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->exportAction(), nullptr);
    EXPECT_EQ(menu->exportAction()->text(), QStringLiteral("Exporter une planche de spécimen…"));
    // The menu is closed so it does not stay open past the test.
    menu->close();
}

} // namespace

namespace {

// The inspector of a variable face holds the axis and OpenType panels, and its glyph button opens the
// glyph map over the window.
TEST_F(MainWindowTest, inspectorHoldsTheAxisAndFeaturePanelsAndOpensTheGlyphMap)
{
    QSignalSpy indexing(&state->library(), &LibraryState::isIndexingChanged);
    ASSERT_TRUE(!state->library().isIndexing() || indexing.wait(30000));
    // One variable family whose file is a real fixture, so the inspector has axes and features to
    // read.
    AppStateLibraryTestAccess::install(*state,
        library_test::records({ { .family = QStringLiteral("Glyphora Variable"),
            .postScriptName = QStringLiteral("GlyphoraVariable-Regular"),
            .variable = true,
            .filePath = Sandbox::fixture(QStringLiteral("variable-named-instances.ttf")) } }));
    state->browsing().setSelectedFamily(QStringLiteral("Glyphora Variable"));
    QApplication::processEvents();
    InspectorContent* content = window->inspector()->content();
    ASSERT_NE(content, nullptr);
    // Each place's widget must be of the expected panel type, and the axis place must also be
    // among the shown places.
    EXPECT_NE(qobject_cast<VariableAxisPanel*>(content->placeWidget(InspectorContent::Place::variableAxes)), nullptr);
    EXPECT_NE(qobject_cast<OpenTypePanel*>(content->placeWidget(InspectorContent::Place::openType)), nullptr);
    EXPECT_TRUE(content->shownPlaces().contains(InspectorContent::Place::variableAxes));

    ASSERT_NE(content->glyphButton(), nullptr);
    EXPECT_EQ(content->glyphButton()->text(), QStringLiteral("Voir tous les glyphes (0)"));
    // Clicking opens a GlyphMapView inside the window and sets showAllGlyphs, and its close button
    // clears the flag again.
    content->glyphButton()->click();
    auto* sheet = window->findChild<GlyphMapView*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(content->showAllGlyphs());
    sheet->closeButton()->click();
    EXPECT_FALSE(content->showAllGlyphs());
}

} // namespace
// From the first load to the inspector: the library's fingerprints are built in the background and the
// face inspector's similar-fonts place lists the faces of the other families.
class SimilarFontsWiringTest : public ShellFixture {
protected:
    SystemColorScheme systemScheme;
    FaceRenderer renderer;
};

TEST_F(SimilarFontsWiringTest, theInspectorOfAFaceListsSimilarFontsOnceTheLibraryIsAnalysed)
{
    // The font folder is set before the window exists, so the load started by show() indexes these
    // fixture fonts.
    sandbox.setFontFolders({ Sandbox::fixturesFolder() + QStringLiteral("/fonts-shapes") });
    MainWindow window(*state, settings, systemScheme, renderer);
    window.show();
    // Similar fonts need finished fingerprints, so the wait requires the indexing to be over,
    // progress at 1.0 and no build running.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !state->library().isIndexing() && state->fingerprints().progress() == 1.0
                && !state->fingerprints().isBuilding();
        },
        kEventuallyMs));
    // The face must be in the library before it is selected, or the inspector would have nothing
    // to show.
    ASSERT_TRUE(state->library().record(QStringLiteral("ShapeFull-Regular")));
    state->browsing().setSelectedFamily(QStringLiteral("Shape Full"));
    state->browsing().setSelectedFace(QStringLiteral("ShapeFull-Regular"));

    InspectorContent* content = window.inspector()->content();
    ASSERT_NE(content, nullptr);
    auto* panel = qobject_cast<SimilarFontsPanel*>(content->panel(InspectorContent::Place::similarFonts));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(content->shownPlaces().contains(InspectorContent::Place::similarFonts));
    // The panel switches to results once its search is done, which may be after the selection, so
    // the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->mode() == SimilarFontsPanel::Mode::results; }, kEventuallyMs));
    ASSERT_EQ(panel->rows().size(), 1);
    // Exactly one similar face is listed, and it belongs to another family.
    EXPECT_EQ(panel->rows().first()->postScriptName(), QStringLiteral("ShapeWithoutGR-Regular"));
}
