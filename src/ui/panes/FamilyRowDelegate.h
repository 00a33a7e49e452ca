#pragma once

#include "platform/Text.h"
#include "ui/panes/DividedListItem.h"
#include "ui/panes/VirtualItemDelegate.h"
#include "ui/panes/VirtualItemView.h"

#include <QSet>
#include <QString>

#include <algorithm>

class SampleRenderQueue;

// Makes a family list's item widgets, rows of one type each followed by a divider, binds them to the
// model's families and keeps which families have their faces open: a row is rebound from family to
// family as the list scrolls, so the open state lives here, keyed by family name, and survives scrolling
// and new filter results. The view is the list the rows live in: a row is sized to its place before it
// asks for samples, and opening or closing its faces tells the list that the row's height changed.
// A pane's delegate adds the row's height and what it connects to each new row. A row type that cannot
// open (no expandedChanged signal) is bound without an open state. Parts is what the pane's rows are built
// over (the parts of the state they show), handed to each new row with the pane's queue.
template <class Row, class Model, class Parts> class FamilyRowDelegate : public VirtualItemDelegate {
public:
    static constexpr int kDividerInset = DividedListItem::kDividerInset;

    // The family row of one of the list's item widgets.
    static Row* rowOf(QWidget* item) { return static_cast<Row*>(static_cast<DividedListItem*>(item)->row()); }

    bool isExpanded(const QString& family) const
    {
        // Asked for every row at each layout: most of the time no row is expanded.
        return !m_expanded.isEmpty() && m_expanded.contains(Text::nfc(family));
    }

    QWidget* createItemWidget(QWidget* parent) override
    {
        Row* row = createRow();
        if constexpr (kExpands) {
            // The view owns both its item widgets and this delegate.
            QObject::connect(row, &Row::expandedChanged, &m_view,
                [this](const QString& family, bool expanded) { setExpanded(family, expanded); });
        }
        rowCreated(row);
        return new DividedListItem(row, m_itemName, parent);
    }

    void bindItemWidget(QWidget* widget, const QModelIndex& index) override
    {
        Row* row = rowOf(widget);
        const auto& family = m_model.family(index.row());
        // The row's place first, so its samples are asked for once, at the right width.
        const QSize size = m_view.itemRect(index.row()).size();
        widget->resize(size);
        row->resize(size.width(), std::max(0, size.height() - 1));
        row->setFamily(family);
        if constexpr (kExpands)
            row->setExpanded(isExpanded(family.name));
    }

    void unbindItemWidget(QWidget* widget) override { rowOf(widget)->clearFamily(); }

protected:
    FamilyRowDelegate(
        Parts parts, const Model& model, SampleRenderQueue& queue, VirtualItemView& view, const QString& itemName)
        : m_parts(parts)
        , m_model(model)
        , m_queue(queue)
        , m_view(view)
        , m_itemName(itemName)
    {
    }

    // A new row, before the delegate connects it: a pane whose row type is built otherwise makes its
    // rows itself.
    virtual Row* createRow() { return new Row(m_parts, m_queue); }
    virtual void rowCreated(Row*) { }

    Parts m_parts;
    const Model& m_model;
    SampleRenderQueue& m_queue;
    VirtualItemView& m_view;

private:
    static constexpr bool kExpands = requires { &Row::expandedChanged; };

    void setExpanded(const QString& family, bool expanded)
    {
        const QString key = Text::nfc(family);
        if (expanded)
            m_expanded.insert(key);
        else
            m_expanded.remove(key);
        const int row = m_view.rowForKey(key);
        if (row >= 0)
            m_view.itemHeightsChanged(row, row);
    }

    QString m_itemName;
    QSet<QString> m_expanded; // family names in canonical form
};
