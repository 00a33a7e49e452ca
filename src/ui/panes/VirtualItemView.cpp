/*
 * Lays out model rows as a vertical list or a grid of columns inside a scroll area, and keeps
 * widgets only for the rows near the visible band, binding and unbinding them through the
 * delegate. Setters mark the layout dirty and post one queued relayout; computeLayout asks for
 * heights, computeLineTops turns them into line offsets, and updateRealised maps the scroll
 * position to a row range and moves, rebinds, pools or creates widgets to match. A key index over
 * the model's key role is rebuilt lazily for key lookups, and a debounced two-stage run scrolls to
 * a pending target key once the view is shown.
 */
#include "ui/panes/VirtualItemView.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QEasingCurve>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace std::chrono_literals;

namespace {

// A target is first jumped to after 150 ms, then centred again with animation 200 ms later (see
// startTargetRun).
constexpr auto kTargetFirstWait = 150ms;
constexpr auto kTargetSecondWait = 200ms;
constexpr int kSpringDurationMs = 350;

// A critically-damped-ish spring (response 0.25 s, damping fraction 0.85) as an easing curve over
// kSpringDurationMs, by which time it has settled to within a thousandth of the distance.
qreal springEasing(qreal progress)
{
    // Progress 1 returns exactly 1, so the animation ends on its end value.
    if (progress >= 1)
        return 1;
    constexpr double response = 0.25;
    constexpr double damping = 0.85;
    // omega = 2π / 0.25 ≈ 25.1, decay ≈ 21.4, damped ≈ 13.2; at 0.35 s the envelope exp(-21.4 ×
    // 0.35) is about 0.0006.
    const double omega = 2 * M_PI / response;
    const double decay = damping * omega;
    const double damped = omega * std::sqrt(1 - damping * damping);
    const double t = progress * kSpringDurationMs / 1000.0;
    // At progress 0 this gives 0, and the sine term makes the curve start with zero slope.
    return 1 - std::exp(-decay * t) * (std::cos(damped * t) + decay / damped * std::sin(damped * t));
}

} // namespace

// A scroll bar drawn again only when what it shows changes. Over thousands of items the slider is at its
// shortest and moves a pixel for hundreds scrolled, so most new ranges (a filter that leaves other items)
// and most scroll steps leave the bar as it was; drawing it again (gradients along the whole track) costs
// as much as a screen of items.
class VirtualItemView::ScrollBar final : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override
    {
        // Range, value or step changes that leave the slider position and end flags as last
        // painted skip the base class, which would repaint; an orientation change always goes
        // through.
        if (change != SliderOrientationChange && m_drawn && *m_drawn == look())
            return;
        QScrollBar::sliderChange(change);
    }

    void paintEvent(QPaintEvent* event) override
    {
        // Records the look at each paint, so the comparison above is made against what is on
        // screen.
        m_drawn = look();
        QScrollBar::paintEvent(event);
    }

private:
    // What a change of the range, the value or the steps can change in the drawing: where the slider is,
    // and whether either end is reached (a style may dim its arrow).
    struct Look {
        QRect slider;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look&) const = default;
    };

    Look look() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        // Uses the style's own slider rectangle, so any change that moves it by a pixel still
        // repaints.
        return { style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
            option.sliderPosition <= option.minimum, option.sliderPosition >= option.maximum };
    }

    std::optional<Look> m_drawn; // what the last paint showed
};

VirtualItemView::VirtualItemView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // Installs the repaint-skipping bar defined above as the vertical scroll bar.
    setVerticalScrollBar(new ScrollBar(Qt::Vertical, this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(24);

    // Animated scrolls drive the scroll bar's value frame by frame, so scrollContentsBy and the
    // band follow as for any other scroll.
    m_scrollAnimation = new QVariantAnimation(this);
    QEasingCurve spring;
    spring.setCustomType(springEasing);
    m_scrollAnimation->setEasingCurve(spring);
    m_scrollAnimation->setDuration(kSpringDurationMs);
    connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { verticalScrollBar()->setValue(value.toInt()); });

    // Starts on the real scheduler; setScheduler can swap in another and rebuilds the debounced
    // run on it.
    m_scheduler = &realScheduler();
    m_targetRun = std::make_unique<DebouncedAction>(*m_scheduler);
}

VirtualItemView::~VirtualItemView()
{
    // The debounced run is destroyed first and the model connections are cut here, while the
    // view's members are still whole.
    m_targetRun.reset();
    for (const QMetaObject::Connection& connection : m_modelConnections)
        disconnect(connection);
}

void VirtualItemView::setModel(QAbstractItemModel* model)
{
    if (model == m_model)
        return;
    // Cuts every connection to the previous model before taking the new one, so its signals no
    // longer reach this view.
    for (const QMetaObject::Connection& connection : m_modelConnections)
        disconnect(connection);
    m_modelConnections.clear();
    m_model = model;
    if (model) {
        auto changed = [this] { modelChanged(); };
        // Structural changes and the model's destruction all come down to modelChanged; data
        // changes go to dataChanged, which can rebind in place without a full relayout.
        m_modelConnections = {
            connect(model, &QAbstractItemModel::modelReset, this, changed),
            connect(model, &QAbstractItemModel::rowsInserted, this, changed),
            connect(model, &QAbstractItemModel::rowsRemoved, this, changed),
            connect(model, &QAbstractItemModel::rowsMoved, this, changed),
            connect(model, &QAbstractItemModel::layoutChanged, this, changed),
            connect(model, &QObject::destroyed, this, changed),
            connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                    dataChanged(topLeft, bottomRight, roles);
                }),
        };
    }
    // Runs for a null model too, so the view empties.
    modelChanged();
}

void VirtualItemView::setDelegate(std::unique_ptr<VirtualItemDelegate> delegate)
{
    // Widgets made by the old delegate are recycled and deleted before it is replaced, so their
    // unbinding still goes through the delegate that made them.
    discardWidgets();
    m_delegate = std::move(delegate);
    m_layoutDirty = true;
    postRelayout();
}

void VirtualItemView::setKeyRole(int role)
{
    m_keyRole = role;
    // Only marks the key index stale; rowForKey rebuilds it on the next lookup.
    m_keysDirty = true;
}

void VirtualItemView::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    // Layout setters mark the geometry stale and post a relayout, which merges several setters in
    // one event-loop turn into one pass.
    m_layoutDirty = true;
    postRelayout();
}

void VirtualItemView::setMinimumColumnWidth(int width)
{
    // Widths below 1 are raised to 1, keeping columnsFor's divisor positive.
    width = std::max(1, width);
    if (width == m_minimumColumnWidth)
        return;
    m_minimumColumnWidth = width;
    m_layoutDirty = true;
    postRelayout();
}

void VirtualItemView::setSpacing(int horizontal, int vertical)
{
    m_horizontalSpacing = std::max(0, horizontal);
    m_verticalSpacing = std::max(0, vertical);
    m_layoutDirty = true;
    postRelayout();
}

void VirtualItemView::setContentMargins(const QMargins& margins)
{
    m_margins = margins;
    m_layoutDirty = true;
    postRelayout();
}

void VirtualItemView::setOverscan(int pixels)
{
    // Overscan changes only the band, not the geometry, so the layout is not marked dirty.
    m_overscan = std::max(0, pixels);
    postRelayout();
}

void VirtualItemView::setFooter(QWidget* footer)
{
    if (footer == m_footer)
        return;
    // The previous footer is deleted: the view owns whichever footer it is given.
    delete m_footer.data();
    m_footer = footer;
    if (footer) {
        footer->setParent(viewport());
        footer->show();
    }
    // The footer's height is part of contentHeight, so the layout must be recomputed.
    m_layoutDirty = true;
    postRelayout();
}

int VirtualItemView::footerHeight() const
{
    if (!m_footer)
        return 0;
    const int width = viewport()->width();
    // Height for the viewport's width when the footer supports that, else its size hint's height;
    // never negative.
    return std::max(0, m_footer->hasHeightForWidth() ? m_footer->heightForWidth(width) : m_footer->sizeHint().height());
}

void VirtualItemView::placeFooter()
{
    if (!m_footer)
        return;
    const int height = footerHeight();
    // The footer ends at the bottom of the content, moved into viewport coordinates by the scroll
    // value: content 2000 tall, a footer of 40 and a scroll of 1600 put its top at 360.
    const QRect rect(0, m_geometry.contentHeight - height - verticalScrollBar()->value(), viewport()->width(), height);
    if (m_footer->geometry() != rect)
        m_footer->setGeometry(rect);
}

int VirtualItemView::columnsFor(int availableWidth, int minimumColumnWidth, int spacing)
{
    const int minimum = std::max(1, minimumColumnWidth);
    const int gap = std::max(0, spacing);
    // n columns need n × minimum + (n - 1) × gap pixels, hence (available + gap) / (minimum +
    // gap): 500 wide, minimum 150 and gap 10 give 510 / 160 = 3. Never fewer than one column, even
    // when the width is too small.
    return std::max(1, (std::max(0, availableWidth) + gap) / (minimum + gap));
}

int VirtualItemView::columnCount() const
{
    ensureLayout();
    return m_geometry.columns;
}

int VirtualItemView::itemCount() const
{
    return m_model ? m_model->rowCount() : 0;
}

int VirtualItemView::rowForKey(const QString& key) const
{
    if (!m_model)
        return -1;
    // Rebuilt in full, once per change, by reading every row's key; when two rows share a key, the
    // later row wins.
    if (m_keysDirty) {
        m_keys.clear();
        const int count = itemCount();
        m_keys.reserve(count);
        for (int row = 0; row < count; ++row)
            m_keys.insert(m_model->index(row, 0).data(m_keyRole).toString(), row);
        m_keysDirty = false;
    }
    // -1 for unknown keys, which the callers' range checks turn into no widget and no scroll.
    return m_keys.value(key, -1);
}

QString VirtualItemView::keyForRow(int row) const
{
    if (!m_model || row < 0 || row >= itemCount())
        return {};
    return m_model->index(row, 0).data(m_keyRole).toString();
}

QRect VirtualItemView::itemRect(int row) const
{
    ensureLayout();
    const Geometry& g = m_geometry;
    if (row < 0 || row >= static_cast<int>(g.itemHeights.size()))
        return {};
    const int line = row / g.columns;
    const int column = row % g.columns;
    const double step = g.columnWidth + m_horizontalSpacing;
    // Columns sit at fractional steps rounded to whole pixels, so widths can differ by one: column
    // width 163.33 with spacing 10 gives column 0 from 0 to 163 and column 1 from 173 to 337,
    // widths 163 and 164, before the left margin.
    const int left = m_margins.left() + static_cast<int>(std::lround(column * step));
    const int right = m_margins.left() + static_cast<int>(std::lround(column * step + g.columnWidth));
    // In a grid every cell of a line takes the line's height; a list item keeps its own.
    const int height = m_mode == Mode::grid ? lineHeight(line) : g.itemHeights[row];
    return { left, g.lineTops[line], right - left, height };
}

QRect VirtualItemView::visibleContentRect() const
{
    return { 0, verticalScrollBar()->value(), viewport()->width(), viewport()->height() };
}

int VirtualItemView::contentHeight() const
{
    ensureLayout();
    return m_geometry.contentHeight;
}

QList<int> VirtualItemView::realisedRows() const
{
    QList<int> rows;
    rows.reserve(static_cast<qsizetype>(m_realised.size()));
    for (const auto& [row, widget] : m_realised)
        rows.append(row);
    return rows;
}

QStringList VirtualItemView::realisedKeys() const
{
    QStringList keys;
    keys.reserve(static_cast<qsizetype>(m_realised.size()));
    for (const auto& [row, widget] : m_realised)
        keys.append(keyForRow(row));
    return keys;
}

QWidget* VirtualItemView::itemWidget(int row) const
{
    const auto it = m_realised.find(row);
    return it == m_realised.end() ? nullptr : it->second;
}

QWidget* VirtualItemView::itemWidget(const QString& key) const
{
    return itemWidget(rowForKey(key));
}

QWidget* VirtualItemView::widgetUnder(const QPoint& viewportPosition) const
{
    // Linear over the realised widgets only; parked widgets are out of m_realised and never match.
    for (const auto& [row, widget] : m_realised) {
        if (widget->geometry().contains(viewportPosition))
            return widget;
    }
    return nullptr;
}

void VirtualItemView::itemHeightsChanged(int first, int last)
{
    ensureLayout();
    if (!m_model || !m_delegate)
        return;
    Geometry& g = m_geometry;
    // Clamped to existing rows; an empty or inverted range asks for nothing.
    first = std::max(0, first);
    last = std::min(last, static_cast<int>(g.itemHeights.size()) - 1);
    // The same floored column width as computeLayout, so a height asked for here matches one asked
    // for in a full layout.
    const int width = static_cast<int>(std::floor(g.columnWidth));
    bool changed = false;
    for (int row = first; row <= last; ++row) {
        const int height = std::max(0, m_delegate->itemHeight(m_model->index(row, 0), width));
        if (height != g.itemHeights[row]) {
            g.itemHeights[row] = height;
            changed = true;
        }
    }
    // When every height asked for is unchanged, line offsets, scroll range and band are left
    // alone.
    if (!changed)
        return;
    computeLineTops(g);
    updateScrollBars();
    updateRealised();
}

void VirtualItemView::relayout()
{
    // Runs the pass at once rather than posting it; a hidden view keeps the layout dirty until it
    // is shown.
    m_layoutDirty = true;
    updateRealised();
}

bool VirtualItemView::scrollToRow(int row, ScrollHint hint, bool animated)
{
    ensureLayout();
    // Rows outside the model, including -1 from an unknown key, scroll nothing and return false.
    if (row < 0 || row >= itemCount())
        return false;
    scrollTo(scrollValueFor(row, hint), animated);
    return true;
}

bool VirtualItemView::scrollToKey(const QString& key, ScrollHint hint, bool animated)
{
    return scrollToRow(rowForKey(key), hint, animated);
}

void VirtualItemView::scrollToTarget(const std::optional<QString>& key)
{
    // Setting the same target again leaves a run in progress alone; a new key, or none, cancels
    // it, and startTargetRun restarts only for a key.
    if (key == m_scrollTarget)
        return;
    m_scrollTarget = key;
    m_targetRun->cancel();
    startTargetRun();
}

void VirtualItemView::followsKeyboard(const std::optional<QString>& key)
{
    // Keyboard moves scroll the least needed to show the item, without animation.
    if (key)
        scrollToKey(*key, ScrollHint::nearest, false);
}

void VirtualItemView::setScheduler(Scheduler& scheduler)
{
    m_scheduler = &scheduler;
    // A fresh debounced action on the new scheduler replaces the old one along with whatever it
    // had pending; a standing target is restarted on it.
    m_targetRun = std::make_unique<DebouncedAction>(scheduler);
    startTargetRun();
}

void VirtualItemView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new width can change the columns and item heights and needs a full layout; a new height
    // only changes the scroll range.
    if (viewport()->width() != m_layoutWidth)
        m_layoutDirty = true;
    else
        updateScrollBars();
    updateRealised();
}

void VirtualItemView::scrollContentsBy(int dx, int dy)
{
    // Moves the realised widgets with the pixels; only rows that come into view need binding.
    viewport()->scroll(dx, dy);
    updateRealised();
}

void VirtualItemView::showEvent(QShowEvent* event)
{
    // A hidden view skipped its layout and binding; showing it catches up and resumes a pending
    // target.
    QAbstractScrollArea::showEvent(event);
    updateRealised();
    startTargetRun();
}

void VirtualItemView::hideEvent(QHideEvent* event)
{
    QAbstractScrollArea::hideEvent(event);
    // The target stays set, so the run starts again on the next show.
    m_targetRun->cancel();
}

void VirtualItemView::modelChanged()
{
    m_layoutDirty = true;
    m_keysDirty = true;
    // Rows may now hold other items, so every realised widget is rebound on the next pass, not
    // only moved.
    m_rebindAll = true;
    postRelayout();
}

void VirtualItemView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // An empty role list means any role may have changed, the keys included.
    if (roles.isEmpty() || roles.contains(m_keyRole))
        m_keysDirty = true;
    // Only top-level rows are shown, so changes below a parent are ignored after the key check.
    if (!m_model || topLeft.parent().isValid() || !m_delegate)
        return;
    const int first = topLeft.row();
    const int last = bottomRight.row();
    // Realised widgets in the changed range are rebound in place; rows off screen are bound when
    // they scroll in.
    for (auto it = m_realised.lower_bound(first); it != m_realised.end() && it->first <= last; ++it)
        m_delegate->bindItemWidget(it->second, m_model->index(it->first, 0));
    // With a full layout pending, its height pass covers these rows anyway.
    if (!m_layoutDirty)
        itemHeightsChanged(first, last);
}

void VirtualItemView::postRelayout()
{
    // At most one relayout is queued; the flag is cleared when it runs, so later changes post
    // again.
    if (m_relayoutPosted)
        return;
    m_relayoutPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_relayoutPosted = false;
            updateRealised();
        },
        Qt::QueuedConnection);
}

void VirtualItemView::ensureLayout() const
{
    // Layout is computed lazily, even from const getters, by casting away const.
    if (m_layoutDirty)
        const_cast<VirtualItemView*>(this)->computeLayout();
}

void VirtualItemView::computeLayout()
{
    m_layoutDirty = false;
    Geometry g;
    const int count = itemCount();
    const int available = std::max(0, viewport()->width() - m_margins.left() - m_margins.right());
    m_layoutWidth = viewport()->width();
    if (m_mode == Mode::grid) {
        g.columns = columnsFor(available, m_minimumColumnWidth, m_horizontalSpacing);
        // The width left after the gaps, shared out: 500 available, 3 columns and spacing 10 give
        // (500 - 20) / 3 = 160.
        g.columnWidth = std::max(0.0, (available - (g.columns - 1) * m_horizontalSpacing) / double(g.columns));
    } else {
        g.columns = 1;
        g.columnWidth = available;
    }
    g.itemHeights.assign(count, 0);
    if (m_delegate && m_model) {
        const int width = static_cast<int>(std::floor(g.columnWidth));
        // A uniform height spares asking every row; otherwise each row is asked at the floored
        // column width.
        if (const std::optional<int> uniform = m_delegate->uniformItemHeight(width)) {
            std::fill(g.itemHeights.begin(), g.itemHeights.end(), std::max(0, *uniform));
        } else {
            for (int row = 0; row < count; ++row)
                g.itemHeights[row] = std::max(0, m_delegate->itemHeight(m_model->index(row, 0), width));
        }
    }
    computeLineTops(g);
    m_geometry = std::move(g);
    updateScrollBars();
}

void VirtualItemView::computeLineTops(Geometry& g) const
{
    const int count = static_cast<int>(g.itemHeights.size());
    const int lines = (count + g.columns - 1) / g.columns;
    // One entry per line, plus one for the bottom of the last line.
    g.lineTops.assign(lines + 1, 0);
    int y = m_margins.top();
    for (int line = 0; line < lines; ++line) {
        g.lineTops[line] = y;
        int height = 0;
        const int end = std::min(count, (line + 1) * g.columns);
        for (int row = line * g.columns; row < end; ++row)
            height = std::max(height, g.itemHeights[row]);
        y += height;
        if (line + 1 < lines)
            y += m_verticalSpacing;
    }
    g.lineTops[lines] = y;
    g.contentHeight = y + m_margins.bottom() + footerHeight();
}

int VirtualItemView::lineHeight(int line) const
{
    const auto& tops = m_geometry.lineTops;
    const int lines = static_cast<int>(tops.size()) - 1;
    const int gap = line + 1 < lines ? m_verticalSpacing : 0;
    // The gap is part of the offset difference except after the last line: 118 - 8 - 10 = 100 for
    // the first line above.
    return tops[line + 1] - tops[line] - gap;
}

void VirtualItemView::updateScrollBars()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(std::max(1, viewport()->height()));
    // Content no taller than the viewport gives a range of 0 to 0.
    bar->setRange(0, std::max(0, m_geometry.contentHeight - viewport()->height()));
}

void VirtualItemView::updateRealised()
{
    // Binding, moving and showing widgets can resize or scroll the view and call back in here; the
    // flag keeps that from nesting.
    if (m_inUpdate)
        return;
    if (!isVisible()) {
        // A hidden view lays out and binds nothing, or each change of the shared model would cost the
        // shown view's frame as much again; showing it catches up. Its items let go of their rows now.
        if (m_rebindAll) {
            m_rebindAll = false;
            if (!m_realised.empty()) {
                recycleAll();
                emit realisedItemsChanged();
            }
        }
        return;
    }
    m_inUpdate = true;
    ensureLayout();
    bool changed = false;
    // Widgets leaving the band are rebound straight to rows entering it, without hiding and showing
    // them (which costs far more than moving); only the surplus goes to the pool. After a change of the
    // model every item is unbound, and each one still in the band is bound again where it stands, to the
    // row now there: moving or resizing it would lay its contents out again for nothing.
    std::vector<QWidget*> leaving;
    // Captured before it is cleared, so the loops below know which widgets were already unbound.
    const bool rebindAll = m_rebindAll;
    if (rebindAll) {
        m_rebindAll = false;
        changed = !m_realised.empty();
        for (auto it = m_realised.begin(); it != m_realised.end();) {
            QWidget* widget = it->second;
            m_delegate->unbindItemWidget(widget);
            // Keyboard focus does not follow an item to another row. Nor does the pointer: unbinding
            // dropped the hover of the item under it, and only another widget there is told that the
            // pointer is over it.
            if (widget->isAncestorOf(QApplication::focusWidget()) || widget->hasFocus() || widget->underMouse()) {
                it = m_realised.erase(it);
                park(widget);
            } else {
                ++it;
            }
        }
    }

    int first = 0;
    int last = 0; // exclusive
    const Geometry& g = m_geometry;
    const int lines = static_cast<int>(g.lineTops.size()) - 1;
    // No rows without a model, a delegate, lines or viewport height; the loop below then recycles
    // every realised widget.
    if (m_model && m_delegate && lines > 0 && viewport()->height() > 0) {
        const int scroll = verticalScrollBar()->value();
        const int top = scroll - m_overscan;
        const int bottom = scroll + viewport()->height() + m_overscan;
        // First line whose bottom is below `top`, last line whose top is above `bottom`.
        const auto begin = g.lineTops.begin();
        // Binary searches over the line offsets: tops 8 and 118, bottom 198, scroll 120, viewport
        // 50 and no overscan give firstLine 1 and endLine 2, so only the second line's rows are
        // realised.
        const int firstLine = static_cast<int>(std::upper_bound(begin + 1, begin + lines + 1, top) - (begin + 1));
        const int endLine = static_cast<int>(std::lower_bound(begin, begin + lines, bottom) - begin);
        first = std::min(firstLine, lines) * g.columns;
        // endLine is exclusive; max keeps the band from inverting, and the clamp cuts a short last
        // line of the grid.
        last = std::min(static_cast<int>(g.itemHeights.size()), std::max(firstLine, endLine) * g.columns);
    }

    for (auto it = m_realised.begin(); it != m_realised.end();) {
        if (it->first >= first && it->first < last) {
            ++it;
            continue;
        }
        QWidget* widget = it->second;
        it = m_realised.erase(it);
        // After a model change these were already unbound above.
        if (!rebindAll)
            m_delegate->unbindItemWidget(widget);
        leaving.push_back(widget);
        changed = true;
    }
    const int scroll = verticalScrollBar()->value();
    for (int row = first; row < last; ++row) {
        const QRect rect = itemRect(row).translated(0, -scroll);
        auto it = m_realised.find(row);
        if (it != m_realised.end()) {
            // In its cell before it is bound, so that binding lays its contents out once.
            if (it->second->geometry() != rect)
                it->second->setGeometry(rect);
            if (rebindAll)
                m_delegate->bindItemWidget(it->second, m_model->index(row, 0));
            continue;
        }
        QWidget* widget = nullptr;
        if (!leaving.empty()) {
            // Grid columns may differ by a pixel: an item that keeps its size is only moved, not laid out
            // again.
            auto same = std::find_if(leaving.rbegin(), leaving.rend(),
                [&](const QWidget* candidate) { return candidate->size() == rect.size(); });
            // Takes the latest leaver of the same size, else the last one; std::prev(same.base())
            // turns the reverse iterator back into the element it points at.
            const auto taken = same == leaving.rend() ? std::prev(leaving.end()) : std::prev(same.base());
            widget = *taken;
            leaving.erase(taken);
        } else if (!m_pool.empty()) {
            widget = m_pool.back();
            m_pool.pop_back();
        } else {
            widget = m_delegate->createItemWidget(viewport());
            // A delegate may parent its widget elsewhere; realised widgets must live on the
            // viewport so that viewport scrolling moves them.
            if (widget->parentWidget() != viewport())
                widget->setParent(viewport());
            // m_createdWidgets counts the widgets alive in the view, realised or pooled; trimming
            // the pool lowers it.
            ++m_createdWidgets;
        }
        m_delegate->bindItemWidget(widget, m_model->index(row, 0));
        widget->setGeometry(rect);
        if (widget->isHidden())
            widget->show();
        m_realised.emplace(row, widget);
        changed = true;
    }
    // Leavers not reused go hidden into the pool.
    for (QWidget* widget : leaving)
        park(widget);
    placeFooter();

    // A pool larger than what is on screen only grows after a shrink; let the surplus go.
    const std::size_t keep = std::max<std::size_t>(8, m_realised.size());
    // The pool keeps at least 8 widgets, or as many as are realised.
    while (m_pool.size() > keep) {
        m_pool.back()->deleteLater();
        m_pool.pop_back();
        --m_createdWidgets;
    }
    m_inUpdate = false;
    // One signal per pass, only when a widget changed row, left or arrived.
    if (changed)
        emit realisedItemsChanged();
}

void VirtualItemView::recycle(int row)
{
    const auto it = m_realised.find(row);
    if (it == m_realised.end())
        return;
    QWidget* widget = it->second;
    m_realised.erase(it);
    // Without a delegate there is nothing to unbind from; the widget is still parked.
    if (m_delegate)
        m_delegate->unbindItemWidget(widget);
    park(widget);
}

void VirtualItemView::park(QWidget* widget)
{
    // Keyboard focus must not stay in an item that is no longer on screen.
    if (widget->isAncestorOf(QApplication::focusWidget()) || widget->hasFocus())
        setFocus(Qt::OtherFocusReason);
    widget->hide();
    m_pool.push_back(widget);
}

void VirtualItemView::recycleAll()
{
    while (!m_realised.empty())
        recycle(m_realised.begin()->first);
}

void VirtualItemView::discardWidgets()
{
    // Unbinds every realised widget into the pool, then deletes the whole pool later.
    recycleAll();
    for (QWidget* widget : m_pool)
        widget->deleteLater();
    m_pool.clear();
    m_createdWidgets = 0;
}

int VirtualItemView::scrollValueFor(int row, ScrollHint hint) const
{
    const QRect rect = itemRect(row);
    const int height = viewport()->height();
    const int current = verticalScrollBar()->value();
    // For nearest, an item above the view or taller than it is aligned to the top, one below the
    // view to the bottom, and a fully visible one leaves the scroll where it is.
    int value = current;
    if (hint == ScrollHint::center) {
        // An item at y 1000, 100 tall, in a 400-pixel viewport asks for 1000 + 50 - 200 = 850.
        value = rect.y() + rect.height() / 2 - height / 2;
    } else if (rect.y() < current || rect.height() > height) {
        value = rect.y();
    } else if (rect.y() + rect.height() > current + height) {
        value = rect.y() + rect.height() - height;
    }
    // Clamped to the scroll range, so items near either end scroll only as far as the content
    // allows.
    return std::clamp(value, 0, std::max(0, m_geometry.contentHeight - height));
}

void VirtualItemView::scrollTo(int value, bool animated)
{
    // A new scroll stops any animation in progress, which would otherwise keep setting the value.
    m_scrollAnimation->stop();
    QScrollBar* bar = verticalScrollBar();
    if (!animated || value == bar->value()) {
        bar->setValue(value);
        return;
    }
    m_scrollAnimation->setStartValue(bar->value());
    m_scrollAnimation->setEndValue(value);
    m_scrollAnimation->start();
}

void VirtualItemView::startTargetRun()
{
    // Only for a target and a visible view; showing the view restarts it.
    if (!m_scrollTarget || !isVisible())
        return;
    m_targetRun->trigger(kTargetFirstWait, [this] {
        // Each stage checks the target again, since scrollToTarget may have cleared it in the
        // meantime.
        if (!m_scrollTarget)
            return;
        scrollToKey(*m_scrollTarget, ScrollHint::center, false);
        // The second stage looks the key up again, so a row that moved since the first jump is
        // still reached, this time animated.
        m_targetRun->trigger(kTargetSecondWait, [this] {
            if (!m_scrollTarget)
                return;
            const QString key = *m_scrollTarget;
            scrollToKey(key, ScrollHint::center, true);
            // Cleared before the signal, so a handler can set a new target.
            m_scrollTarget.reset();
            emit scrollTargetConsumed(key);
        });
    });
}
