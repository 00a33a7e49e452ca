#pragma once

#include <QModelIndex>

#include <optional>

class QWidget;

// Makes and fills the item widgets of a VirtualItemView. A widget is bound to one item at a time and
// rebound to another when it scrolls out of view, so everything an item shows must come from the model
// (or the caller's own state keyed by the item), never from the widget's history.
class VirtualItemDelegate {
public:
    virtual ~VirtualItemDelegate() = default;

    // A new item widget, parented to the view's viewport.
    virtual QWidget* createItemWidget(QWidget* parent) = 0;
    // Shows the item in the widget; called again on the same widget when the item's data changes.
    virtual void bindItemWidget(QWidget* widget, const QModelIndex& index) = 0;
    // The widget leaves the screen: drop hover state, pending work, references to the item.
    virtual void unbindItemWidget(QWidget* widget) { (void)widget; }
    // The item's height at this width. Called for every item on each relayout (model reset, width
    // change), so it must be cheap: arithmetic on model data, never rendering or font loading.
    virtual int itemHeight(const QModelIndex& index, int width) const = 0;
    // The height every item has at this width, when they all have one: the view then asks no item (a
    // relayout of tens of thousands of cards otherwise asks each of them the same).
    virtual std::optional<int> uniformItemHeight(int width) const
    {
        (void)width;
        return std::nullopt;
    }
};
