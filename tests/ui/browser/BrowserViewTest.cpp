/*
 * Tests of the browser view, run over a real AppState from the library fixture. Each test installs
 * a library of made-up families, sets the browsing state and shows a BrowserView. It then checks
 * which content, placeholder or side pane the view shows, how its grid and list lay out and
 * scroll, and that bound items follow the state. `show` builds a fresh view over the state's parts
 * and the shared renderer, with the fixture's scheduler driving timed scrolling. `settle` drains
 * the event loop so that deferred refreshes have run before anything is checked.
 */
#include "ui/browser/BrowserView.h"
#include "app/Browsing.h"
#include "app/LibraryState.h"
#include "app/Stepping.h"
#include "app/UserLists.h"

#include "render/FaceRenderer.h"
#include "ui/browser/FontCard.h"
#include "ui/browser/FontRow.h"
#include "ui/browser/FontRowDelegate.h"
#include "ui/browser/VisibleFamiliesModel.h"
#include "ui/panes/BrowserLayout.h"
#include "ui/panes/CompareView.h"
#include "ui/panes/Panes.h"
#include "ui/panes/QueuedSampleLabel.h"
#include "ui/panes/VirtualItemView.h"
#include "ui/panes/WaterfallView.h"
#include "ui/widgets/ActivationToggle.h"
#include "ui/widgets/ContentUnavailableView.h"

#include "../../app/LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using library_test::Face;
using Access = AppStateLibraryTestAccess;

namespace {

// Pads the index to four digits so that name order matches index order: familyName(7) gives
// "Famille 0007", which sorts before "Famille 0010". The tests rely on row i holding
// familyName(i), and on a search for "Famille 01" matching exactly the hundred names 0100 to 0199.
QString familyName(int i)
{
    return QStringLiteral("Famille %1").arg(i, 4, 10, QLatin1Char('0'));
}

// `count` families of one face each, in name order.
QList<FontRecord> library(int count)
{
    // Every family gets one face, whose other fields keep the defaults of Face.
    QList<Face> faces;
    for (int i = 0; i < count; ++i)
        faces.append(Face { .family = familyName(i) });
    // Turns the faces into the records that Access::install takes.
    return library_test::records(faces);
}

// A side pane with nothing in it, for the sidebar item.
PaneSlot::Pane standInPane(SidebarSelection::Kind kind)
{
    // The pane is built as an empty QWidget, so the tests can only see which slot the browser
    // makes visible, never any content of its own.
    return { kind, QStringLiteral("StandInSlot"), PaneSlot::Lifetime::perVisit,
        [](QWidget* parent) { return new QWidget(parent); } };
}

// Shares one fixture, state and renderer across each test. `browser` is declared last, so it is
// destroyed before the state and renderer it was built over.
class BrowserViewTest : public ::testing::Test {
protected:
    // Each test starts from a fresh state with no library installed until it calls
    // Access::install. The "library not read yet" cases depend on that.
    void SetUp() override { state = fixture.make(); }
    // Destroys the view explicitly while the state and renderer it uses still exist.
    void TearDown() override { browser.reset(); }

    // A browser of the given size on screen, its scroll runs on virtual time.
    void show(QSize size = { 900, 700 })
    {
        // Destroys the previous view before a new one is built over the same state, so only one
        // view is bound to it at a time.
        browser.reset();
        browser = std::make_unique<BrowserView>(BrowserParts::of(*state), renderer);
        // Replaces real timers for the view's timed scrolling, so tests move time with
        // fixture.scheduler.advance and never sleep.
        browser->setScheduler(fixture.scheduler);
        browser->resize(size);
        browser->show();
        // Lets the first layout and any deferred refresh run before the caller inspects the view.
        settle();
    }

    void settle()
    {
        // Takes a fixed number of passes rather than waiting for idle, so work posted while
        // earlier events are handled still gets a pass of its own.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    // Supplies both the state factory and the virtual-time scheduler that the view is given.
    library_test::StateFixture fixture;
    std::unique_ptr<AppState> state;
    FaceRenderer renderer;
    std::unique_ptr<BrowserView> browser;
};

// Each case rebuilds the state and the view from nothing. Cases whose content is not a placeholder
// stop after the content check, so the placeholder value in "families shown" is never read.
TEST_F(BrowserViewTest, placeholderSaysEmptyLibraryOrOffersTheResetAndTheResetIsOneChange)
{
    struct Case {
        const char* name;
        int families; // -1: no library read yet
        SidebarSelection selection;
        QString search;
        Browsing::ViewMode mode;
        BrowserView::Content content;
        BrowserView::Placeholder placeholder;
    };
    using Content = BrowserView::Content;
    using Placeholder = BrowserView::Placeholder;
    // Example: "empty favourites" has 5 families but an empty favourites selection, so it gives
    // noMatch and not emptyLibrary. Clicking reset there returns to all 5 rows.
    const Case cases[] = {
        { "empty library", 0, SidebarSelection::all(), {}, Browsing::ViewMode::grid, Content::placeholder,
            Placeholder::emptyLibrary },
        { "empty favourites", 5, SidebarSelection::favorites(), {}, Browsing::ViewMode::grid, Content::placeholder,
            Placeholder::noMatch },
        { "search without match", 5, SidebarSelection::all(), QStringLiteral("zzz"), Browsing::ViewMode::list,
            Content::placeholder, Placeholder::noMatch },
        { "empty list in the waterfall", 5, SidebarSelection::favorites(), {}, Browsing::ViewMode::waterfall,
            Content::placeholder, Placeholder::noMatch },
        { "empty list in the comparison", 0, SidebarSelection::all(), {}, Browsing::ViewMode::compare,
            Content::placeholder, Placeholder::emptyLibrary },
        { "families shown", 5, SidebarSelection::all(), {}, Browsing::ViewMode::grid, Content::grid,
            Placeholder::emptyLibrary },
        { "library not read yet", -1, SidebarSelection::all(), {}, Browsing::ViewMode::grid, Content::placeholder,
            Placeholder::unread },
        { "library not read yet, with a search", -1, SidebarSelection::all(), QStringLiteral("zzz"),
            Browsing::ViewMode::grid, Content::placeholder, Placeholder::unread },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        browser.reset();
        state = fixture.make();
        // A value of -1 skips the install entirely, leaving the library unread rather than empty.
        if (c.families >= 0)
            Access::install(*state, library(c.families));
        Filters filters;
        filters.search = c.search;
        state->browsing().setFilters(filters);
        state->browsing().setSidebarSelection(c.selection);
        state->browsing().setViewMode(c.mode);
        show();
        // None of these selections has a pane added, so the view never reports one.
        EXPECT_EQ(browser->pane(), std::nullopt);
        ASSERT_EQ(browser->content(), c.content);
        if (c.content != Content::placeholder)
            continue;
        EXPECT_EQ(browser->placeholder(), c.placeholder);
        // An unread library shows only its own view, and neither the empty-library text nor the
        // no-match text.
        if (c.placeholder == Placeholder::unread) {
            // Nothing is said of a library not read: neither text shows.
            EXPECT_TRUE(browser->unreadView()->isVisible());
            EXPECT_FALSE(browser->emptyLibraryView()->isVisible());
            EXPECT_FALSE(browser->noMatchView()->isVisible());
            continue;
        }
        if (c.placeholder == Placeholder::emptyLibrary) {
            EXPECT_TRUE(browser->emptyLibraryView()->isVisible());
            EXPECT_EQ(browser->emptyLibraryView()->title(), QStringLiteral("Bibliothèque vide"));
            EXPECT_EQ(browser->emptyLibraryView()->description(),
                QStringLiteral("Aucune police détectée sur cet ordinateur."));
            // The empty-library placeholder offers no button, since clearing filters cannot bring
            // families into an empty library.
            EXPECT_TRUE(browser->emptyLibraryView()->findChildren<QPushButton*>().isEmpty());
            continue;
        }
        ASSERT_TRUE(browser->noMatchView()->isVisible());
        EXPECT_EQ(browser->noMatchView()->title(), QStringLiteral("Aucune police"));
        EXPECT_EQ(browser->noMatchView()->description(), QStringLiteral("Aucune police ne correspond à ces critères."));
        EXPECT_EQ(browser->resetButton()->text(), QStringLiteral("Réinitialiser les filtres"));

        // Created after `show`, so only the signals caused by the reset click are counted.
        QSignalSpy filtersChanged(&state->browsing(), &Browsing::filtersChanged);
        QTest::mouseClick(browser->resetButton(), Qt::LeftButton);
        // Reset emits filtersChanged only when the filters actually differed. Cases with an empty
        // search, such as "empty favourites", emit nothing. The "zzz" cases emit once. In every
        // case the sidebar goes back to all.
        EXPECT_EQ(filtersChanged.count(), c.search.isEmpty() ? 0 : 1);
        EXPECT_EQ(state->browsing().filters(), Filters());
        EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::all());
        settle();
        // After the refresh the model holds every installed family, which is 5 in each noMatch
        // case.
        EXPECT_EQ(browser->model()->rowCount(), c.families);
    }
}

// Installing into an already shown view changes its placeholder immediately, while the rows only
// arrive after settling.
TEST_F(BrowserViewTest, familiesArrivingInAnEmptyLibraryTakeItsTextAwayAtOnce_itStayedUntilTheNextTurn)
{
    Access::install(*state, library(0));
    show();
    ASSERT_TRUE(browser->emptyLibraryView()->isVisible());

    // Before the refresh, which waits for the next turn of the event loop.
    Access::install(*state, library(3));
    // Before any settle, the empty-library text is already hidden and the placeholder reports
    // unread. The deferred refresh then shows the grid with its 3 rows.
    EXPECT_FALSE(browser->emptyLibraryView()->isVisible());
    EXPECT_EQ(browser->placeholder(), BrowserView::Placeholder::unread);
    settle();
    EXPECT_EQ(browser->content(), BrowserView::Content::grid);
    EXPECT_EQ(browser->model()->rowCount(), 3);
}

// Sets every kind of filter at once (search, tag, italic, class and weight range) plus a recents
// selection. The "zzz" search alone guarantees the noMatch placeholder.
TEST_F(BrowserViewTest, resetClearsEveryFilterInOneChange)
{
    Access::install(*state, library(3));
    Filters filters;
    filters.search = QStringLiteral("zzz");
    filters.tags = { QStringLiteral("titrage") };
    filters.onlyItalic = true;
    filters.classes = { FontClass::serif };
    filters.weightRange = { 300, 500 };
    state->browsing().setFilters(filters);
    state->browsing().setSidebarSelection(SidebarSelection::recents());
    show();
    ASSERT_EQ(browser->placeholder(), BrowserView::Placeholder::noMatch);

    QSignalSpy filtersChanged(&state->browsing(), &Browsing::filtersChanged);
    // Calls the reset directly rather than clicking. Five filter fields change, yet only one
    // filtersChanged is emitted.
    browser->resetFilters();
    EXPECT_EQ(filtersChanged.count(), 1);
    EXPECT_FALSE(state->browsing().filters().isActive());
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::all());
    settle();
    EXPECT_EQ(browser->content(), BrowserView::Content::grid);
    EXPECT_EQ(browser->model()->rowCount(), 3);
}

// The panes are added after the view is shown, in waterfall mode, for three sidebar kinds. The
// variable selection has no pane, so pane() becomes nullopt again.
TEST_F(BrowserViewTest, panesFollowTheSidebarWhateverTheViewMode)
{
    Access::install(*state, library(3));
    state->browsing().setViewMode(Browsing::ViewMode::waterfall);
    show();
    for (const SidebarSelection::Kind kind :
        { SidebarSelection::Kind::duplicates, SidebarSelection::Kind::googleFonts, SidebarSelection::Kind::adobeFonts })
        browser->addPane(standInPane(kind));
    struct Case {
        SidebarSelection selection;
        std::optional<SidebarSelection::Kind> pane;
    };
    const Case cases[] = {
        { SidebarSelection::duplicates(), SidebarSelection::Kind::duplicates },
        { SidebarSelection::googleFonts(), SidebarSelection::Kind::googleFonts },
        { SidebarSelection::adobeFonts(), SidebarSelection::Kind::adobeFonts },
        { SidebarSelection::variable(), std::nullopt },
    };
    for (const Case& c : cases) {
        state->browsing().setSidebarSelection(c.selection);
        settle();
        EXPECT_EQ(browser->pane(), c.pane);
    }
    // A shown pane hides the waterfall. Returning to all brings the waterfall back, because the
    // view mode stayed waterfall throughout.
    state->browsing().setSidebarSelection(SidebarSelection::duplicates());
    settle();
    EXPECT_TRUE(browser->panes().slot(SidebarSelection::Kind::duplicates)->isVisible());
    EXPECT_FALSE(browser->waterfallView()->isVisible());
    state->browsing().setSidebarSelection(SidebarSelection::all());
    settle();
    EXPECT_EQ(browser->content(), BrowserView::Content::waterfall);
    EXPECT_TRUE(browser->waterfallView()->isVisible());
}

// The selection already points at googleFonts before that pane exists. Adding the pane switches to
// it with no settle and no new selection change.
TEST_F(BrowserViewTest, aPaneBroughtInWhileItsItemIsSelectedShowsAtOnce)
{
    Access::install(*state, library(3));
    state->browsing().setSidebarSelection(SidebarSelection::googleFonts());
    show();
    // Looks the library pane up by object name, so its visibility can be checked against the pane
    // that replaces it.
    const QWidget* libraryPane = browser->findChild<QWidget*>(QStringLiteral("LibraryPane"));
    ASSERT_EQ(browser->pane(), std::nullopt);
    ASSERT_TRUE(libraryPane->isVisible());

    browser->addPane(standInPane(SidebarSelection::Kind::googleFonts));
    EXPECT_EQ(browser->pane(), SidebarSelection::Kind::googleFonts);
    const PaneSlot* slot = browser->panes().slot(SidebarSelection::Kind::googleFonts);
    ASSERT_NE(slot->paneWidget(), nullptr);
    EXPECT_TRUE(slot->paneWidget()->isVisible());
    EXPECT_FALSE(libraryPane->isVisible());
}

// The minimum column width is the larger of 190 and six times the sample size. For 20 that gives
// 120, raised to 190. For 40 it gives 240, for 12 it gives 72 (raised to 190), and for 60 it gives
// 360.
TEST_F(BrowserViewTest, gridColumnsAreAtLeastSixTimesTheSampleSizeAndNeverUnder190)
{
    Access::install(*state, library(40));
    show({ 1000, 700 });
    const struct {
        double size;
        int minimum;
    } cases[] = { { 20, 190 }, { 40, 240 }, { 12, 190 }, { 60, 360 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        state->browsing().setPreviewSize(c.size);
        settle();
        VirtualItemView* grid = browser->gridView();
        EXPECT_EQ(grid->minimumColumnWidth(), c.minimum);
        // The width usable for columns excludes the grid padding on both sides. The column count
        // must equal what columnsFor gives for that width, minimum and spacing.
        const int available = grid->viewport()->width() - 2 * BrowserLayout::gridPadding;
        EXPECT_EQ(grid->columnCount(), VirtualItemView::columnsFor(available, c.minimum, BrowserLayout::gridSpacing));
        const QRect first = grid->itemRect(0);
        // A cell may be wider than the minimum but never narrower. Its height depends only on the
        // sample size.
        EXPECT_GE(first.width(), c.minimum);
        EXPECT_EQ(first.height(), FontCard::heightFor(c.size));
        // A realised card has its cell's size.
        QWidget* card = grid->itemWidget(0);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->size(), first.size());
    }
}

// With 600 families, row 550 starts well outside the visible area, so scrolling to it has to move
// the view.
TEST_F(BrowserViewTest, scrollTargetFarDownIsBroughtIntoTheMiddleThenCleared)
{
    Access::install(*state, library(600));
    for (const Browsing::ViewMode mode : { Browsing::ViewMode::grid, Browsing::ViewMode::list }) {
        SCOPED_TRACE(Browsing::rawValue(mode).toStdString());
        state->browsing().setViewMode(mode);
        show();
        VirtualItemView* view = mode == Browsing::ViewMode::grid ? browser->gridView() : browser->listView();
        ASSERT_TRUE(view->isVisible());
        view->verticalScrollBar()->setValue(0);
        const QString target = familyName(550);
        const int row = view->rowForKey(target);
        ASSERT_EQ(row, 550);
        ASSERT_FALSE(view->itemRect(row).intersects(view->visibleContentRect()));

        state->browsing().setScrollTarget(target);
        settle();
        // The scroll waits 150 ms: at 149 ms nothing has moved, and at 150 ms the target's centre
        // sits within 2 pixels of the visible centre.
        fixture.scheduler.advance(149ms);
        EXPECT_EQ(view->verticalScrollBar()->value(), 0);
        fixture.scheduler.advance(1ms);
        const QRect rect = view->itemRect(row);
        const QRect visible = view->visibleContentRect();
        EXPECT_NEAR(rect.center().y(), visible.center().y(), 2);
        // The target is still held right after the scroll and is cleared 200 ms later. By then the
        // target's item is realised.
        ASSERT_EQ(state->browsing().scrollTarget(), target);

        fixture.scheduler.advance(200ms);
        EXPECT_FALSE(state->browsing().scrollTarget().has_value());
        EXPECT_NE(view->itemWidget(target), nullptr);
        browser.reset();
    }
}

// While the waterfall shows there are no rows to scroll, so the target survives a full second.
// After switching to the grid, 350 ms (150 to scroll plus 200 to clear) is enough for it to be
// reached and cleared.
TEST_F(BrowserViewTest, targetSetWhileTheWaterfallShowsWaitsForTheGrid)
{
    Access::install(*state, library(300));
    state->browsing().setViewMode(Browsing::ViewMode::waterfall);
    show();
    state->browsing().setScrollTarget(familyName(280));
    settle();
    fixture.scheduler.advance(1s);
    EXPECT_EQ(state->browsing().scrollTarget(), familyName(280));

    state->browsing().setViewMode(Browsing::ViewMode::grid);
    settle();
    fixture.scheduler.advance(350ms);
    EXPECT_FALSE(state->browsing().scrollTarget().has_value());
    EXPECT_TRUE(browser->gridView()->itemRect(280).intersects(browser->gridView()->visibleContentRect()));
}

TEST_F(BrowserViewTest, keyboardSteppingKeepsTheFocusedFamilyJustInView)
{
    Access::install(*state, library(400));
    for (const Browsing::ViewMode mode : { Browsing::ViewMode::list, Browsing::ViewMode::grid }) {
        SCOPED_TRACE(Browsing::rawValue(mode).toStdString());
        // Clearing the selection each time makes step(-1) start from no selection. The freshly
        // built view starts at scroll 0.
        state->browsing().setSelectedFamily(std::nullopt);
        state->browsing().setViewMode(mode);
        show();
        VirtualItemView* view = mode == Browsing::ViewMode::grid ? browser->gridView() : browser->listView();
        ASSERT_EQ(view->verticalScrollBar()->value(), 0);
        // Up from no selection wraps to the last family: the smallest scroll shows it at the bottom.
        state->stepping().step(-1);
        EXPECT_EQ(state->browsing().selectedFamily(), familyName(399));
        const QRect last = view->itemRect(399);
        // A QRect's bottom is its top plus height minus one, hence the +1. The last row's bottom
        // edge lines up exactly with the bottom of the viewport.
        EXPECT_EQ(view->verticalScrollBar()->value() + view->viewport()->height(), last.bottom() + 1);
        // Down wraps to the first: it comes in at the top, without centring.
        state->stepping().step(+1);
        // Wrapping forward to row 0 scrolls it only as far as its top, without centring.
        EXPECT_EQ(view->verticalScrollBar()->value(), view->itemRect(0).top());
        // A family already in view does not move the list.
        const int before = view->verticalScrollBar()->value();
        // Family 1 is already visible after the wrap, so the scroll value stays as it was.
        state->stepping().step(+1);
        EXPECT_EQ(state->browsing().selectedFamily(), familyName(1));
        EXPECT_EQ(view->verticalScrollBar()->value(), before);
    }
}

// Access::visibleComputations counts passes over the library. Each settle after a change of
// filters or selection must add exactly one pass.
TEST_F(BrowserViewTest, visibleFamiliesAreComputedOncePerChangeAndNeverOnScrollOrHover)
{
    Access::install(*state, library(500));
    state->browsing().setViewMode(Browsing::ViewMode::list);
    show();
    ASSERT_EQ(browser->model()->rowCount(), 500);
    const qint64 start = Access::visibleComputations(*state);

    Filters filters;
    // Of the 500 families, only "Famille 0100" to "Famille 0199" contain "Famille 01", which
    // leaves 100 rows.
    filters.search = QStringLiteral("Famille 01");
    state->browsing().setFilters(filters);
    settle();
    EXPECT_EQ(Access::visibleComputations(*state), start + 1);
    EXPECT_EQ(browser->model()->rowCount(), 100);

    // A burst of changes is one pass.
    filters.search = QStringLiteral("Famille 0");
    state->browsing().setFilters(filters);
    state->browsing().setSidebarSelection(SidebarSelection::all());
    state->browsing().setPreviewText(QStringLiteral("Hamburgefonstiv"));
    settle();
    EXPECT_EQ(Access::visibleComputations(*state), start + 2);

    state->browsing().setFilters(Filters());
    settle();
    ASSERT_EQ(Access::visibleComputations(*state), start + 3);

    // Switches between the list and the grid, scrolls each in steps of 300, sends enter and leave
    // events to its items and resizes the view. None of this may add a pass: the count stays at
    // start + 3.
    for (VirtualItemView* view : { browser->listView(), browser->gridView() }) {
        state->browsing().setViewMode(
            view == browser->listView() ? Browsing::ViewMode::list : Browsing::ViewMode::grid);
        settle();
        QScrollBar* bar = view->verticalScrollBar();
        for (int value = 0; value <= bar->maximum(); value += 300) {
            bar->setValue(value);
            QApplication::processEvents();
            for (QWidget* item : view->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (item->parentWidget() != view->viewport() || item->isHidden())
                    continue;
                QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
                QApplication::sendEvent(item, &enter);
                QEvent leave(QEvent::Leave);
                QApplication::sendEvent(item, &leave);
            }
        }
        // Shrinking the view by 100 pixels forces a relayout, which must still reuse the computed
        // families.
        browser->resize(browser->width() - 100, browser->height());
        settle();
    }
    EXPECT_EQ(Access::visibleComputations(*state), start + 3);
}

// Gives each family a regular and a bold face, so an opened row has two face rows to show.
TEST_F(BrowserViewTest, openFacesOfAListRowSurviveScrollingAwayAndBack)
{
    QList<Face> faces;
    for (int i = 0; i < 300; ++i) {
        faces.append(Face { .family = familyName(i) });
        faces.append(Face { .family = familyName(i), .style = QStringLiteral("Bold"), .cssWeight = 700 });
    }
    Access::install(*state, library_test::records(faces));
    state->browsing().setViewMode(Browsing::ViewMode::list);
    show();
    VirtualItemView* list = browser->listView();
    const int closed = list->itemRect(0).height();
    FontRow* row = FontRowDelegate::rowOf(list->itemWidget(0));
    ASSERT_EQ(row->familyName(), familyName(0));
    row->toggleExpanded();
    EXPECT_GT(list->itemRect(0).height(), closed);
    // The opened row grows, and row 1 starts on the very next pixel below it.
    EXPECT_EQ(list->itemRect(1).top(), list->itemRect(0).bottom() + 1);

    // Scrolling to the end takes row 0's widget away. When it comes back, the row is still open
    // with both faces, and its neighbour is still closed.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_EQ(list->itemWidget(0), nullptr);
    list->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    row = FontRowDelegate::rowOf(list->itemWidget(0));
    EXPECT_TRUE(row->isExpanded());
    EXPECT_EQ(row->faceRows().size(), 2);
    EXPECT_FALSE(FontRowDelegate::rowOf(list->itemWidget(1))->isExpanded());
}

// Cards and rows follow the state only through what their view pushes: each change on a part reaches
// every item bound at the time, and an item bound to another family as the view scrolls shows that
// family's state, not the one it showed before.
TEST_F(BrowserViewTest, boundCardsAndRowsShowEachChangeOfThePartsAndReboundOnesTheirNewFamilys)
{
    // Counts how many realised items show each mark, for comparison with the expected totals of a
    // change.
    struct Counts {
        int selected = 0;
        int favorites = 0;
        int compared = 0;
        bool operator==(const Counts&) const = default;
    };
    // The comparison works on faces, so this gives the PostScript name of family i's
    // representative face.
    const auto face
        = [this](int i) { return state->library().familyNamed(familyName(i))->representative().postScriptName; };
    struct Change {
        const char* name;
        std::function<void()> apply;
        int scrollTo; // the row brought into view after the change, if any
        Counts shown;
    };
    for (const Browsing::ViewMode mode : { Browsing::ViewMode::grid, Browsing::ViewMode::list }) {
        SCOPED_TRACE(mode == Browsing::ViewMode::grid ? "grid" : "list");
        browser.reset();
        state = fixture.make();
        Access::install(*state, library(80));
        state->browsing().setViewMode(mode);
        show();
        Browsing& browsing = state->browsing();
        UserLists& lists = state->userLists();
        VirtualItemView* view = mode == Browsing::ViewMode::grid ? browser->gridView() : browser->listView();
        // The changes build on each other. "A favourite and a face taken back" leaves favourite 4
        // of 1 and 4, and compared 4 of 0 and 4, so one of each. "Another family selected" moves
        // the selection from 3 to 1, which still gives one.
        const Change changes[] = {
            { "a family selected", [&] { browsing.setSelectedFamily(familyName(3)); }, -1, { 1, 0, 0 } },
            { "two favourites",
                [&] {
                    lists.toggleFavorite(familyName(1));
                    lists.toggleFavorite(familyName(4));
                },
                -1, { 1, 2, 0 } },
            { "two faces compared",
                [&] {
                    browsing.toggleComparison(face(0));
                    browsing.toggleComparison(face(4));
                },
                -1, { 1, 2, 2 } },
            { "the preview text", [&] { browsing.setPreviewText(QStringLiteral("Abc")); }, -1, { 1, 2, 2 } },
            { "the preview size", [&] { browsing.setPreviewSize(48); }, -1, { 1, 2, 2 } },
            { "another family selected", [&] { browsing.setSelectedFamily(familyName(1)); }, -1, { 1, 2, 2 } },
            { "a favourite and a face taken back",
                [&] {
                    lists.toggleFavorite(familyName(1));
                    browsing.toggleComparison(face(0));
                },
                -1, { 1, 1, 1 } },
            { "families far down marked, then scrolled to",
                [&] {
                    browsing.setSelectedFamily(familyName(76));
                    lists.toggleFavorite(familyName(77));
                    browsing.toggleComparison(face(78));
                },
                76, { 1, 1, 1 } },
            { "the preview while far down", [&] { browsing.setPreviewText(QString()); }, -1, { 1, 1, 1 } },
        };
        for (const Change& change : changes) {
            SCOPED_TRACE(change.name);
            change.apply();
            if (change.scrollTo >= 0)
                view->scrollToRow(change.scrollTo, VirtualItemView::ScrollHint::center);
            settle();
            Counts counts;
            // Besides the totals, each realised item is checked against the state itself, so a
            // stale mark is caught even when the totals happen to match.
            const QList<int> rows = view->realisedRows();
            ASSERT_FALSE(rows.isEmpty());
            for (int row : rows) {
                const QString family = view->keyForRow(row);
                SCOPED_TRACE(family.toStdString());
                QWidget* item = view->itemWidget(row);
                bool selected = false;
                bool favorite = false;
                bool compared = false;
                // Grid items are the cards themselves. List items are reached through
                // FontRowDelegate::rowOf.
                if (mode == Browsing::ViewMode::grid) {
                    const auto* card = static_cast<FontCard*>(item);
                    selected = card->isSelected();
                    favorite = card->isFavorite();
                    compared = card->isInComparison();
                    // A card is checked through the sample it requested. Its text and pixel size
                    // come from FontCard's own functions of the preview text and size.
                    ASSERT_TRUE(card->requestedSample().has_value());
                    EXPECT_EQ(card->requestedSample()->text, FontCard::sampleText(browsing.previewText(), family));
                    EXPECT_DOUBLE_EQ(
                        card->requestedSample()->pixelSize, FontCard::sampleFontSize(browsing.previewSize()));
                } else {
                    const FontRow* fontRow = FontRowDelegate::rowOf(item);
                    selected = fontRow->isSelected();
                    favorite = fontRow->isFavorite();
                    compared = fontRow->isInComparison();
                    EXPECT_EQ(fontRow->sampleLabel()->text(), FontRow::sampleText(browsing.previewText(), family));
                    // A row's label takes the preview size directly as its pixel size, unlike a
                    // card's sample.
                    EXPECT_DOUBLE_EQ(fontRow->sampleLabel()->pixelSize(), browsing.previewSize());
                }
                EXPECT_EQ(selected, browsing.selectedFamily() == family);
                EXPECT_EQ(favorite, lists.isFavorite(family));
                EXPECT_EQ(compared,
                    browsing.isCompared(state->library().familyNamed(family)->representative().postScriptName));
                counts.selected += selected;
                counts.favorites += favorite;
                counts.compared += compared;
            }
            EXPECT_EQ(counts, change.shown);
        }
    }
}

// Each grid card carries a compact activation toggle for its own family. Compare mode then
// replaces the grid with the comparison view.
TEST_F(BrowserViewTest, comparisonModeShowsTheComparisonAndCardsCarryTheirPill)
{
    Access::install(*state, library(3));
    show();
    auto* card = static_cast<FontCard*>(browser->gridView()->itemWidget(0));
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->activationToggle(), nullptr);
    EXPECT_TRUE(card->activationToggle()->isCompact());
    EXPECT_EQ(card->activationToggle()->family()->name, familyName(0));

    state->browsing().setViewMode(Browsing::ViewMode::compare);
    settle();
    EXPECT_EQ(browser->content(), BrowserView::Content::compare);
    EXPECT_TRUE(browser->compareView()->isVisible());
}

TEST_F(BrowserViewTest, waterfallShowsTheSelectedFamilysRepresentativeFace)
{
    // The bold face is listed first in this one family.
    Access::install(*state,
        library_test::records(
            { Face { .family = QStringLiteral("Glyphora Fixture"), .style = QStringLiteral("Bold"), .cssWeight = 700 },
                Face { .family = QStringLiteral("Glyphora Fixture") } }));
    state->browsing().setViewMode(Browsing::ViewMode::waterfall);
    show();
    ASSERT_EQ(browser->content(), BrowserView::Content::waterfall);
    // With no family selected the waterfall has no face. Selecting the family gives it one, and
    // clearing the selection takes it away again.
    EXPECT_FALSE(browser->waterfallView()->hasFace());
    state->browsing().setSelectedFamily(QStringLiteral("Glyphora Fixture"));
    settle();
    EXPECT_TRUE(browser->waterfallView()->hasFace());
    state->browsing().setSelectedFamily(std::nullopt);
    settle();
    EXPECT_FALSE(browser->waterfallView()->hasFace());
}

} // namespace
