#pragma once

#include "platform/Scheduler.h"
#include "ui/panes/VirtualItemDelegate.h"

#include <QAbstractScrollArea>
#include <QMargins>
#include <QPointer>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAbstractItemModel;
class QVariantAnimation;

// A scrolling grid or list over the rows of a model, realising only the items near the viewport.
//
// Items are real widgets, recycled. We chose this over a painting delegate with hit-testing because an
// item carries interactive controls (activation pill, favourite and comparison buttons, drag source,
// context menu) whose hover help must anchor on a real child widget sized to each control: hover bubbles
// and the window-capture diagnostics find their anchors by walking the widget tree. Real widgets also
// give focus, tooltips, accessibility and drag handling without re-implementing them per control.
//
// What keeps widgets cheap: only items intersecting the viewport plus an overscan margin exist; an item
// leaving that band is unbound and rebound at once to an item entering it (no hide and show, which cost
// far more than a move); a surplus is hidden into a pool for later. Once warm, a scroll creates nothing,
// and a model of 20,000 rows holds a few dozen widgets. Scrolling moves the realised widgets with the viewport's
// contents (QWidget::scroll) and only binds the rows that come in. State that must survive recycling (expanded rows,
// selection, hover help texts) belongs to the model or to the caller, keyed by the item.
//
// Geometry: the grid fits as many columns of at least the caller's minimum width as the width allows
// and stretches them to fill the row; a grid row is as tall as its tallest item. The list gives every
// item its own height (rows can expand; tell the view through the model's dataChanged or
// itemHeightsChanged). Items are identified by the text of a model role (the key role), which is
// also what the scroll helpers take.
class VirtualItemView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class Mode { grid, list };
    enum class ScrollHint {
        center, // the item's centre in the middle of the viewport
        nearest, // the smallest scroll that shows the whole item; none when it is already visible
    };

    explicit VirtualItemView(QWidget* parent = nullptr);
    ~VirtualItemView() override;

    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const { return m_model; }
    void setDelegate(std::unique_ptr<VirtualItemDelegate> delegate);
    VirtualItemDelegate* delegate() const { return m_delegate.get(); }
    // Role whose text identifies an item; Qt::DisplayRole by default.
    void setKeyRole(int role);

    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    void setMinimumColumnWidth(int width);
    int minimumColumnWidth() const { return m_minimumColumnWidth; }
    void setSpacing(int horizontal, int vertical);
    // Space around all the items, inside the scrolled area.
    void setContentMargins(const QMargins& margins);
    // How far beyond the viewport, above and below, items are realised.
    void setOverscan(int pixels);
    // A widget after the last item and the bottom margin, as wide as the viewport (at its height for that
    // width), scrolled with the items. The view takes it over; null removes the one there.
    void setFooter(QWidget* footer);
    QWidget* footer() const { return m_footer; }

    // Columns of at least minimumColumnWidth that fit in availableWidth, spacing between them; at least 1.
    static int columnsFor(int availableWidth, int minimumColumnWidth, int spacing);
    int columnCount() const;

    int itemCount() const;
    int rowForKey(const QString& key) const; // -1 when no item has that key
    QString keyForRow(int row) const;
    QRect itemRect(int row) const; // in content coordinates (0 = top of the scrolled area)
    QRect visibleContentRect() const;
    int contentHeight() const;

    int realisedCount() const { return static_cast<int>(m_realised.size()); }
    int createdWidgetCount() const { return m_createdWidgets; }
    QList<int> realisedRows() const;
    QStringList realisedKeys() const; // in display order
    QWidget* itemWidget(int row) const;
    QWidget* itemWidget(const QString& key) const;
    QWidget* widgetUnder(const QPoint& viewportPosition) const;

    // Heights of these rows changed without a dataChanged from the model (a row expanded by the caller).
    void itemHeightsChanged(int first, int last);
    // Recomputes every height and position (after a change of what the delegate's heights depend on).
    void relayout();

    bool scrollToRow(int row, ScrollHint hint, bool animated = false);
    bool scrollToKey(const QString& key, ScrollHint hint, bool animated = false);

    // One-shot scroll target. A new key starts a run: after 150 ms the item is centred without animation,
    // after 200 ms more it is centred again with a spring, then scrollTargetConsumed reports the key so
    // the caller clears its target. A new key cancels a waiting run; hiding the view cancels it and
    // keeps the target, which the next show honours. A key the model does not have scrolls nothing and
    // is still consumed.
    void scrollToTarget(const std::optional<QString>& key);
    std::optional<QString> scrollTarget() const { return m_scrollTarget; }
    // Keyboard focus moved to this item: the smallest scroll that shows it, no animation. Nothing for
    // no item. The caller calls it on changes only, not when the view first shows.
    void followsKeyboard(const std::optional<QString>& key);
    // Timing of the scroll-target runs; the program's real scheduler by default.
    void setScheduler(Scheduler& scheduler);

signals:
    // The set of realised items changed (after a scroll, resize or model change).
    void realisedItemsChanged();
    void scrollTargetConsumed(const QString& key);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class ScrollBar;

    struct Geometry {
        int columns = 1;
        double columnWidth = 0;
        std::vector<int> itemHeights;
        std::vector<int> lineTops; // lines + 1 entries: the last is the end of the last line
        int contentHeight = 0;
    };

    void modelChanged();
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);
    void ensureLayout() const;
    void computeLayout();
    void computeLineTops(Geometry& geometry) const;
    void updateScrollBars();
    void updateRealised();
    void recycle(int row);
    void park(QWidget* widget);
    void recycleAll();
    void discardWidgets();
    int lineHeight(int line) const;
    int footerHeight() const;
    void placeFooter();
    int scrollValueFor(int row, ScrollHint hint) const;
    void scrollTo(int value, bool animated);
    void startTargetRun();
    void postRelayout();

    QPointer<QAbstractItemModel> m_model;
    std::vector<QMetaObject::Connection> m_modelConnections;
    std::unique_ptr<VirtualItemDelegate> m_delegate;
    int m_keyRole = Qt::DisplayRole;
    Mode m_mode = Mode::list;
    int m_minimumColumnWidth = 190;
    int m_horizontalSpacing = 0;
    int m_verticalSpacing = 0;
    QMargins m_margins;
    int m_overscan = 200;
    QPointer<QWidget> m_footer;

    mutable Geometry m_geometry;
    mutable bool m_layoutDirty = true;
    int m_layoutWidth = -1;
    bool m_rebindAll = false;
    bool m_relayoutPosted = false;
    mutable QHash<QString, int> m_keys;
    mutable bool m_keysDirty = true;

    std::map<int, QWidget*> m_realised;
    std::vector<QWidget*> m_pool;
    int m_createdWidgets = 0;
    bool m_inUpdate = false;

    QVariantAnimation* m_scrollAnimation = nullptr;
    Scheduler* m_scheduler = nullptr;
    std::unique_ptr<DebouncedAction> m_targetRun;
    std::optional<QString> m_scrollTarget;
};
