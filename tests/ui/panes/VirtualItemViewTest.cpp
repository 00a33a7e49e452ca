/*
 * Tests a virtualised item view that keeps widgets only for the rows on screen, in grid and list
 * modes, against a twenty-thousand-row synthetic model. The delegate creates item widgets and
 * binds and unbinds them to rows, so the view works through a small pool of widgets as it scrolls.
 * A per-row expanded flag in the model changes item heights. The Fixture wires model, delegate and
 * view together and settles events after each change, and expectScreenCovered checks that the
 * realised widgets cover exactly the visible area. Scroll-target tests use a FakeScheduler so that
 * the view's delayed steps run on a clock the test controls.
 */
#include "ui/panes/VirtualItemView.h"
#include "ui/panes/BrowserLayout.h"

#include "FakeScheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

#include <QAbstractListModel>
#include <QCursor>
#include <QLabel>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

// The role through which the model stores, and the delegate reads, a row's expanded flag.
constexpr int kExpandedRole = Qt::UserRole + 1;

// Families "Family 00000" … with a per-row expanded flag, as a browser model would hold it.
class SyntheticModel final : public QAbstractListModel {
public:
    // Holds only a count and a set of expanded rows; row texts are made on demand, so twenty
    // thousand rows store nothing per row.
    explicit SyntheticModel(int count)
        : m_count(count)
    {
    }

    // A flat list: children of any valid index have no rows.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_count; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return QStringLiteral("Family %1").arg(index.row(), 5, 10, QLatin1Char('0'));
        if (role == kExpandedRole)
            return m_expanded.contains(index.row());
        return {};
    }
    // Only the expanded role can be written; dataChanged for that one row and role is how an
    // expansion reaches the view.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != kExpandedRole)
            return false;
        if (value.toBool())
            m_expanded.insert(index.row());
        else
            m_expanded.remove(index.row());
        emit dataChanged(index, index, { role });
        return true;
    }
    // Changes the row count through a full model reset, which is the case the reset tests use.
    void resize(int count)
    {
        beginResetModel();
        m_count = count;
        endResetModel();
    }

private:
    int m_count;
    QSet<int> m_expanded;
};

// An item widget with a name and a star button, like a family card's footer.
class TestDelegate final : public VirtualItemDelegate {
public:
    explicit TestDelegate(QStringList* clicks)
        : m_clicks(clicks)
    {
    }

    // Builds a pooled widget's shape once; it carries no row data until it is bound.
    QWidget* createItemWidget(QWidget* parent) override
    {
        auto* widget = new QWidget(parent);
        auto* layout = new QVBoxLayout(widget);
        auto* name = new QLabel(widget);
        name->setObjectName(QStringLiteral("name"));
        auto* star = new QToolButton(widget);
        star->setObjectName(QStringLiteral("star"));
        star->setToolTip(QStringLiteral("Favori"));
        layout->addWidget(name);
        layout->addWidget(star);
        QStringList* clicks = m_clicks;
        // The click reads the key when it happens, so a widget reused for another row reports the
        // row it shows now.
        QObject::connect(star, &QToolButton::clicked, widget,
            [widget, clicks] { clicks->append(widget->property("key").toString()); });
        return widget;
    }
    void bindItemWidget(QWidget* widget, const QModelIndex& index) override
    {
        // The display text doubles as the key stored on the widget, which expectScreenCovered
        // compares with keyForRow.
        const QString key = index.data().toString();
        widget->setProperty("key", key);
        widget->findChild<QLabel*>(QStringLiteral("name"))->setText(key);
        // Counts binds so a test can measure how many rows a change brought in.
        ++binds;
    }
    void unbindItemWidget(QWidget* widget) override { widget->setProperty("key", QVariant()); }
    // The height follows the expanded flag, 160 against 60; each call is counted to show whether
    // the view asked item by item.
    int itemHeight(const QModelIndex& index, int) const override
    {
        ++heightQuestions;
        return index.data(kExpandedRole).toBool() ? 160 : 60;
    }
    // While unset, the view must ask every item; once set, one height stands for all.
    std::optional<int> uniformItemHeight(int) const override { return uniform; }

    int binds = 0;
    std::optional<int> uniform;
    // Mutable because itemHeight is const.
    mutable int heightQuestions = 0;

private:
    // Not owned; it points at the fixture's click list, which is declared before the view and so
    // outlives the delegate the view holds.
    QStringList* m_clicks;
};

struct Fixture {
    SyntheticModel model { 20000 };
    QStringList clicks;
    VirtualItemView view;
    TestDelegate* delegate = nullptr;

    explicit Fixture(VirtualItemView::Mode mode)
    {
        // The view takes ownership of the delegate; the raw pointer kept here stays valid as long
        // as the view does.
        auto owned = std::make_unique<TestDelegate>(&clicks);
        delegate = owned.get();
        view.setDelegate(std::move(owned));
        view.setModel(&model);
        view.setMode(mode);
        // Grid mode uses the browser layout for a sample size of 34: columns at least 204 wide,
        // gridSpacing both ways and 14 pixel margins.
        if (mode == VirtualItemView::Mode::grid) {
            view.setMinimumColumnWidth(BrowserLayout::gridMinimumColumnWidth(34));
            view.setSpacing(BrowserLayout::gridSpacing, BrowserLayout::gridSpacing);
            view.setContentMargins(QMargins(14, 14, 14, 14));
        }
        view.resize(900, 700);
        // The pointer starts away from the view, wherever an earlier test left it: an item under the
        // pointer is not bound again in place.
        QCursor::setPos(-1000, -1000);
        view.show();
        settle();
    }

    void settle() { QCoreApplication::processEvents(); }

    void scrollTo(int value)
    {
        view.verticalScrollBar()->setValue(value);
        settle();
    }

    // Every item on screen exists, sits where the layout puts it and shows its own item.
    void expectScreenCovered()
    {
        // The visible area is in content coordinates, like itemRect.
        const QRect visible = view.visibleContentRect();
        const int scroll = view.verticalScrollBar()->value();
        int onScreen = 0;
        for (int row : view.realisedRows()) {
            QWidget* widget = view.itemWidget(row);
            ASSERT_NE(widget, nullptr);
            EXPECT_TRUE(widget->isVisible());
            // Widget geometry is in viewport coordinates, so the item's content rectangle is moved
            // up by the scroll value.
            EXPECT_EQ(widget->geometry(), view.itemRect(row).translated(0, -scroll)) << row;
            EXPECT_EQ(widget->property("key").toString(), view.keyForRow(row));
            onScreen += view.itemRect(row).intersects(visible) ? 1 : 0;
        }
        const QList<int> rows = view.realisedRows();
        ASSERT_FALSE(rows.isEmpty());
        // The rows just before and after the realised range must be off screen, which shows no
        // visible row was left without a widget.
        for (int row : { rows.first() - 1, rows.last() + 1 }) {
            if (row >= 0 && row < view.itemCount()) {
                EXPECT_FALSE(view.itemRect(row).intersects(visible)) << "row " << row << " on screen, not realised";
            }
        }
        EXPECT_GT(onScreen, 0);
    }
};

} // namespace

TEST(BrowserLayout, gridColumnsAreSixTimesTheSampleSizeAndAtLeast190)
{
    // Six times the size, with a floor of 190: 31.6 gives 189.6 and is raised to 190, and 34 gives
    // 204.
    const std::pair<double, int> cases[]
        = { { 12, 190 }, { 20, 190 }, { 31.6, 190 }, { 34, 204 }, { 40, 240 }, { 60, 360 } };
    for (const auto& [size, width] : cases)
        EXPECT_EQ(BrowserLayout::gridMinimumColumnWidth(size), width) << size;
}

TEST(VirtualItemView, columnsFitTheWidthAtLeastOnce)
{
    struct Case {
        int available;
        int minimum;
        int spacing;
        int columns;
    };
    // n columns need n times the minimum plus n−1 spacings: 391 is the first width to fit two
    // (2·190+11), 772 fits three (592) but not four (793), 803 fits four, and a width of zero
    // still gets one column.
    const Case cases[] = {
        { 0, 190, 11, 1 },
        { 189, 190, 11, 1 },
        { 390, 190, 11, 1 },
        { 391, 190, 11, 2 },
        { 772, 190, 11, 3 },
        { 803, 190, 11, 4 },
        { 1000, 240, 0, 4 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualItemView::columnsFor(c.available, c.minimum, c.spacing), c.columns) << c.available;
}

TEST(VirtualItemView, gridStretchesColumnsToFillTheRow)
{
    Fixture f(VirtualItemView::Mode::grid);
    // The margins take 14 on each side, so 28 pixels of the viewport's width are not available to
    // columns.
    const int available = f.view.viewport()->width() - 28;
    const int columns = f.view.columnCount();
    // 204 is the minimum for the sample size of 34 that the fixture sets.
    ASSERT_EQ(columns, VirtualItemView::columnsFor(available, 204, 11));
    const QRect first = f.view.itemRect(0);
    const QRect last = f.view.itemRect(columns - 1);
    EXPECT_EQ(first.topLeft(), QPoint(14, 14));
    EXPECT_GE(first.width(), 204);
    // The stretched columns end at the right margin, within a pixel of rounding.
    EXPECT_NEAR(last.x() + last.width(), 14 + available, 1);
    // The second row starts one row height of 60 and one spacing of 11 below the 14 pixel top
    // margin: 85.
    EXPECT_EQ(f.view.itemRect(columns).y(), 14 + 60 + 11) << "next row after the row height and the spacing";
}

// Twenty thousand cards of one height: a relayout takes the height once instead of asking every item,
// and lays the items out where asking them would have.
TEST(VirtualItemView, itemsOfOneHeightAreLaidOutWithoutAskingEachItem)
{
    // Both fixtures start the same; only the second gets a uniform height of 60, which is what an
    // unexpanded item answers anyway, and its counter is zeroed after that setting.
    Fixture asked(VirtualItemView::Mode::grid);
    Fixture uniform(VirtualItemView::Mode::grid);
    uniform.delegate->uniform = 60;
    uniform.delegate->heightQuestions = 0;
    for (Fixture* f : { &asked, &uniform }) {
        // A new width changes the column layout, so both views lay out again under the counters.
        f->view.resize(760, 700);
        f->settle();
    }
    EXPECT_EQ(uniform.delegate->heightQuestions, 0);
    EXPECT_GT(asked.delegate->heightQuestions, 0);
    EXPECT_EQ(uniform.view.contentHeight(), asked.view.contentHeight());
    // Sample rows up to the very last must land in the same rectangles either way.
    for (const int row : { 0, 1, 4, 19999 })
        EXPECT_EQ(uniform.view.itemRect(row), asked.view.itemRect(row)) << row;
}

TEST(VirtualItemView, realisesItemsForTheViewportNotForTheModel)
{
    for (auto mode : { VirtualItemView::Mode::grid, VirtualItemView::Mode::list }) {
        SCOPED_TRACE(mode == VirtualItemView::Mode::grid ? "grid" : "list");
        Fixture f(mode);
        f.expectScreenCovered();
        // A 700 pixel high viewport holds a few dozen items; 80 keeps the pool far below the 20000
        // rows.
        EXPECT_LE(f.view.realisedCount(), 80);
        int maxRealised = f.view.realisedCount();
        const int bottom = f.view.verticalScrollBar()->maximum();
        // Steps through the whole range in about 37 jumps and records the largest pool seen.
        for (int value = 0; value <= bottom; value += bottom / 37) {
            f.scrollTo(value);
            maxRealised = std::max(maxRealised, f.view.realisedCount());
        }
        f.scrollTo(bottom);
        f.expectScreenCovered();
        EXPECT_EQ(f.view.realisedRows().last(), f.view.itemCount() - 1);
        EXPECT_LE(maxRealised, 80);
        EXPECT_LE(f.view.createdWidgetCount(), maxRealised + 8) << "widgets are recycled, not created per item";
    }
}

TEST(VirtualItemView, smallScrollsBindOnlyTheRowsComingIn)
{
    Fixture f(VirtualItemView::Mode::list);
    f.scrollTo(6000);
    const QStringList before = f.view.realisedKeys();
    const int binds = f.delegate->binds;
    // List rows are 60 high, so 120 pixels move exactly two rows out at the top and two in at the
    // bottom.
    f.scrollTo(6000 + 120); // two rows of 60
    EXPECT_EQ(f.delegate->binds - binds, 2);
    f.expectScreenCovered();
    // The keys that remain are the old list minus its first two, now at the front.
    EXPECT_EQ(f.view.realisedKeys().mid(0, before.size() - 2), before.mid(2));
}

TEST(VirtualItemView, aModelResetRebindsTheItemsInPlaceAndAHiddenViewWaitsToBeShown)
{
    Fixture f(VirtualItemView::Mode::grid);
    f.scrollTo(3000);
    // Counts hide events and geometry events on each item widget; the filter only watches and
    // returns false for every event.
    struct HideCounter final : QObject {
        int hides = 0;
        int moves = 0; // moves and resizes
        bool eventFilter(QObject*, QEvent* event) override
        {
            hides += event->type() == QEvent::Hide ? 1 : 0;
            moves += event->type() == QEvent::Move || event->type() == QEvent::Resize ? 1 : 0;
            return false;
        }
    } counter;
    std::map<int, QWidget*> before;
    for (int row : f.view.realisedRows()) {
        before[row] = f.view.itemWidget(row);
        f.view.itemWidget(row)->installEventFilter(&counter);
    }
    const int created = f.view.createdWidgetCount();

    // Hiding and showing every item costs far more than binding it to its new row, and an item that stays
    // in its cell is not laid out again. (An item holding the keyboard focus is the exception: the focus
    // does not follow it to another family.)
    f.view.setFocus(Qt::OtherFocusReason);
    // After the reset to 10000 rows, the rows around scroll 3000 still exist, so each is expected
    // to keep its widget.
    f.model.resize(10000);
    f.settle();
    f.expectScreenCovered();
    EXPECT_EQ(counter.hides, 0);
    EXPECT_EQ(counter.moves, 0);
    EXPECT_EQ(f.view.createdWidgetCount(), created);
    for (const auto& [row, widget] : before)
        EXPECT_EQ(f.view.itemWidget(row), widget) << row;

    // A hidden view binds nothing until it is shown again.
    f.view.hide();
    const int binds = f.delegate->binds;
    // The change arrives while the view is hidden and must not bind; showing the view afterwards
    // brings the items up to date.
    f.model.resize(5000);
    f.settle();
    EXPECT_EQ(f.delegate->binds, binds);
    f.view.show();
    f.settle();
    f.expectScreenCovered();
}

TEST(VirtualItemView, anItemTakenForAnotherRowKeepsItsSizeWhereItCan)
{
    // Grid columns differ by a pixel where the width does not divide evenly; an item moved to a column of
    // another width lays its contents out again.
    Fixture f(VirtualItemView::Mode::grid);
    // Collects the distinct item widths on screen; more than one shows that the width does not
    // divide evenly.
    QSet<int> widths;
    for (int row : f.view.realisedRows())
        widths.insert(f.view.itemRect(row).width());
    ASSERT_GT(widths.size(), 1);
    struct ResizeCounter final : QObject {
        int resizes = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            resizes += event->type() == QEvent::Resize ? 1 : 0;
            return false;
        }
    } counter;
    // Installs the counter on whichever items are realised just before each change.
    const auto watch = [&] {
        for (int row : f.view.realisedRows())
            f.view.itemWidget(row)->installEventFilter(&counter);
    };
    struct Case {
        const char* change;
        std::function<void()> before;
        std::function<void()> apply;
    };
    // The second case scrolls to the end before dropping 1000 rows, so the view must place items
    // again at the new end.
    const Case cases[] = {
        { "a scroll of a few lines", [] {}, [&] { f.scrollTo(f.view.verticalScrollBar()->value() + 500); } },
        { "at the end, fewer rows", [&] { f.scrollTo(f.view.verticalScrollBar()->maximum()); },
            [&] {
                f.model.resize(19000);
                f.settle();
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.before();
        watch();
        counter.resizes = 0;
        c.apply();
        f.expectScreenCovered();
        // Zero resizes means each reused widget was given a cell of the width it already had.
        EXPECT_EQ(counter.resizes, 0);
    }
}

TEST(VirtualItemView, theScrollBarIsDrawnAgainOnlyWhenItLooksDifferent)
{
    Fixture f(VirtualItemView::Mode::grid);
    struct PaintCounter final : QObject {
        // The scroll bar's paints are counted apart from those of every other widget.
        QObject* bar = nullptr;
        int barPaints = 0;
        int otherPaints = 0;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++(watched == bar ? barPaints : otherPaints);
            return false;
        }
    } counter;
    counter.bar = f.view.verticalScrollBar();
    // Installed on the application, so paints of every widget are seen, the viewport's included.
    QCoreApplication::instance()->installEventFilter(&counter);
    // The window's activation and the view taking the focus draw the bar again too: they come first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.view));
    f.view.setFocus(Qt::OtherFocusReason);
    // Waits for those early repaints of the bar, so they are not counted against the cases.
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.barPaints > 0; }, 5000));

    struct Case {
        const char* change;
        std::function<void()> apply;
        bool drawn;
    };
    const Case cases[] = {
        // Thousands of rows either way: the slider stays at its shortest, at the top.
        { "fewer rows, slider as it was", [&] { f.model.resize(19000); }, false },
        { "slider at the bottom", [&] { f.scrollTo(f.view.verticalScrollBar()->maximum()); }, true },
        { "few rows, longer slider", [&] { f.model.resize(50); }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        counter.barPaints = 0;
        counter.otherPaints = 0;
        c.apply();
        // The items are drawn again in any case; the bar, in the same pass, only when it changed.
        f.view.viewport()->update();
        // Waiting for the items to be drawn first gives the bar its chance in the same pass before
        // a count of zero is trusted.
        ASSERT_TRUE(QTest::qWaitFor([&] { return counter.otherPaints > 0; }, 5000));
        if (c.drawn)
            EXPECT_TRUE(QTest::qWaitFor([&] { return counter.barPaints > 0; }, 5000));
        else
            EXPECT_EQ(counter.barPaints, 0);
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
}

TEST(VirtualItemView, theItemUnderThePointerAfterAModelResetIsEnteredAgain)
{
    // Unbinding drops an item's hover; the item shown under a still pointer must learn the pointer is there.
    Fixture f(VirtualItemView::Mode::grid);
    // A point inside the first card, past the 14 pixel margin.
    const QPoint at(40, 40);
    QTest::mouseMove(f.view.viewport(), at);
    f.settle();
    ASSERT_NE(f.view.widgetUnder(at), nullptr);
    ASSERT_TRUE(f.view.widgetUnder(at)->underMouse());
    struct EnterCounter final : QObject {
        QSet<QObject*> entered;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Enter)
                entered.insert(watched);
            return false;
        }
    } counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    // The reset unbinds and rebinds the items while the pointer stays still.
    f.model.resize(10000);
    f.settle();
    // A one-pixel move gives the view a pointer event after the reset; by then the item under the
    // pointer must have received an Enter.
    QTest::mouseMove(f.view.viewport(), at + QPoint(1, 0));
    f.settle();
    QCoreApplication::instance()->removeEventFilter(&counter);
    QWidget* item = f.view.widgetUnder(at);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(counter.entered.contains(item));
    f.expectScreenCovered();
}

TEST(VirtualItemView, rowsThatExpandPushTheFollowingRowsDown)
{
    Fixture f(VirtualItemView::Mode::list);
    // Row 3 sits just below row 2, so it shows how far the growth of row 2 moves what follows.
    const QRect third = f.view.itemRect(3);
    const int height = f.view.contentHeight();
    f.model.setData(f.model.index(2, 0), true, kExpandedRole);
    f.settle();
    EXPECT_EQ(f.view.itemRect(2).height(), 160);
    // Row 2 grows from 60 to 160, which pushes row 3 and the content height down by 100.
    EXPECT_EQ(f.view.itemRect(3), third.translated(0, 100));
    EXPECT_EQ(f.view.contentHeight(), height + 100);
    f.expectScreenCovered();

    // The expanded flag survives the reset, so five rows take 4·60+160 = 400 pixels: all fit, all
    // are realised and nothing scrolls.
    f.model.resize(5);
    f.settle();
    EXPECT_EQ(f.view.realisedCount(), 5);
    f.expectScreenCovered();
    EXPECT_EQ(f.view.verticalScrollBar()->maximum(), 0);
}

TEST(VirtualItemView, controlsOfARecycledItemActOnTheItemItNowShows)
{
    Fixture f(VirtualItemView::Mode::grid);
    // Halfway down, the item at (40, 40) is bound to a row well past 5000, so its widget is one
    // the pool has reused.
    f.scrollTo(f.view.verticalScrollBar()->maximum() / 2);
    QWidget* item = f.view.widgetUnder(QPoint(40, 40));
    ASSERT_NE(item, nullptr);
    auto* star = item->findChild<QToolButton*>(QStringLiteral("star"));
    ASSERT_NE(star, nullptr);
    // A real child widget sized to the control: what hover help and the window capture anchor on.
    EXPECT_FALSE(star->geometry().isEmpty());
    EXPECT_EQ(star->toolTip(), QStringLiteral("Favori"));
    QTest::mouseMove(star);
    f.settle();
    EXPECT_TRUE(star->underMouse());
    QTest::mouseClick(star, Qt::LeftButton);
    ASSERT_EQ(f.clicks.size(), 1);
    EXPECT_EQ(f.clicks[0], item->property("key").toString());
    // The click's key leads back to this same widget and to a row in the middle of the model.
    EXPECT_EQ(f.view.itemWidget(f.clicks[0]), item);
    EXPECT_GT(f.view.rowForKey(f.clicks[0]), 5000);
}

TEST(VirtualItemView, scrollTargetFarDownIsCentredThenConsumed)
{
    Fixture f(VirtualItemView::Mode::grid);
    // The fake scheduler stands in for real timers, so advance() decides exactly when the view's
    // delayed steps run.
    FakeScheduler scheduler;
    f.view.setScheduler(scheduler);
    QSignalSpy consumed(&f.view, &VirtualItemView::scrollTargetConsumed);
    const QString target = QStringLiteral("Family 17000");

    f.view.scrollToTarget(target);
    // At 149 ms nothing has moved; one more millisecond reaches the 150 ms delay and the scroll
    // happens.
    scheduler.advance(149ms);
    f.settle();
    EXPECT_EQ(f.view.verticalScrollBar()->value(), 0);
    scheduler.advance(1ms);
    f.settle();
    QWidget* card = f.view.itemWidget(target);
    ASSERT_NE(card, nullptr);
    // The target is centred vertically in the viewport, within two pixels.
    EXPECT_NEAR(card->geometry().center().y(), f.view.viewport()->height() / 2, 2);
    EXPECT_EQ(consumed.count(), 0);
    EXPECT_EQ(f.view.scrollTarget(), target);

    // The target is held for a further 200 ms, then consumed and announced by signal.
    scheduler.advance(200ms);
    ASSERT_EQ(consumed.count(), 1);
    EXPECT_EQ(consumed[0][0].toString(), target);
    EXPECT_FALSE(f.view.scrollTarget().has_value());
    f.settle();
    // Consuming the target leaves the scroll where it was.
    EXPECT_NEAR(f.view.itemWidget(target)->geometry().center().y(), f.view.viewport()->height() / 2, 2);
}

TEST(VirtualItemView, aSecondTargetCancelsTheFirstRun)
{
    Fixture f(VirtualItemView::Mode::list);
    FakeScheduler scheduler;
    f.view.setScheduler(scheduler);
    QSignalSpy consumed(&f.view, &VirtualItemView::scrollTargetConsumed);
    QList<int> positions;
    // Records every scroll position taken, to show the view never travelled towards the first
    // target.
    QObject::connect(f.view.verticalScrollBar(), &QScrollBar::valueChanged, [&](int v) { positions.append(v); });

    f.view.scrollToTarget(QStringLiteral("Family 09000"));
    scheduler.advance(100ms);
    // The second call comes before the first target's 150 ms delay has run out, and replaces it.
    f.view.scrollToTarget(QStringLiteral("Family 12000"));
    scheduler.advance(400ms);
    ASSERT_EQ(consumed.count(), 1);
    EXPECT_EQ(consumed[0][0].toString(), QStringLiteral("Family 12000"));
    ASSERT_FALSE(positions.isEmpty());
    // Row 11000 lies at 660000 in 60 pixel rows and row 9000 at 540000, so any position near the
    // first target fails this check.
    for (int position : positions)
        EXPECT_GT(position, 11000 * 60) << "never went to the first target";
}

TEST(VirtualItemView, aHiddenViewKeepsItsTargetUntilShownAgain)
{
    Fixture f(VirtualItemView::Mode::list);
    FakeScheduler scheduler;
    f.view.setScheduler(scheduler);
    QSignalSpy consumed(&f.view, &VirtualItemView::scrollTargetConsumed);

    f.view.scrollToTarget(QStringLiteral("Family 15000"));
    // The view is hidden after 100 ms, before the scroll is due; the long wait that follows shows
    // a hidden view neither scrolls nor consumes.
    scheduler.advance(100ms);
    f.view.hide();
    scheduler.advance(1000ms);
    EXPECT_EQ(consumed.count(), 0);
    EXPECT_EQ(f.view.scrollTarget(), QStringLiteral("Family 15000"));
    EXPECT_EQ(f.view.verticalScrollBar()->value(), 0);

    f.view.show();
    f.settle();
    // Once the view is shown, 350 ms covers the 150 ms delay and the 200 ms hold.
    scheduler.advance(350ms);
    EXPECT_EQ(consumed.count(), 1);
    EXPECT_FALSE(f.view.scrollTarget().has_value());
    EXPECT_NE(f.view.itemWidget(QStringLiteral("Family 15000")), nullptr);
}

TEST(VirtualItemView, anUnknownTargetScrollsNothingAndIsStillConsumed)
{
    Fixture f(VirtualItemView::Mode::grid);
    FakeScheduler scheduler;
    f.view.setScheduler(scheduler);
    f.scrollTo(3000);
    QSignalSpy consumed(&f.view, &VirtualItemView::scrollTargetConsumed);
    // The unknown key is still consumed after the usual 350 ms, while the scroll stays at 3000.
    f.view.scrollToTarget(QStringLiteral("Nobody"));
    scheduler.advance(350ms);
    EXPECT_EQ(consumed.count(), 1);
    EXPECT_EQ(f.view.verticalScrollBar()->value(), 3000);
}

TEST(VirtualItemView, keyboardFocusScrollsJustEnoughToShowTheItem)
{
    Fixture f(VirtualItemView::Mode::list);
    // The expected scrolls are derived from this height and the 60 pixel rows of list mode.
    const int height = f.view.viewport()->height();
    struct Step {
        std::optional<QString> focus;
        int expected; // scroll value after the step
    };
    // Row 30 ends at 31·60 = 1860, so showing it at the bottom needs 1860 minus the viewport
    // height; row 2 begins at 2·60 = 120.
    const Step steps[] = {
        { QStringLiteral("Family 00030"), 31 * 60 - height }, // below: its bottom on the viewport's bottom
        { QStringLiteral("Family 00029"), 31 * 60 - height }, // visible already: no scroll
        { std::nullopt, 31 * 60 - height }, // focus cleared: no scroll
        { QStringLiteral("Family 00002"), 2 * 60 }, // above: its top on the viewport's top
        { QStringLiteral("Nobody"), 2 * 60 },
    };
    for (const Step& step : steps) {
        // An empty focus and an unknown key both leave the scroll where the previous step put it.
        f.view.followsKeyboard(step.focus);
        f.settle();
        EXPECT_EQ(f.view.verticalScrollBar()->value(), step.expected)
            << step.focus.value_or(QStringLiteral("-")).toStdString();
    }
}
