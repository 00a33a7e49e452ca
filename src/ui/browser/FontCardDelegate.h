#pragma once

#include "ui/browser/BrowserParts.h"
#include "ui/browser/LibraryItemFeed.h"
#include "ui/panes/VirtualItemDelegate.h"

#include <QPoint>
#include <QString>

#include <functional>

class SampleRenderQueue;
class VirtualItemView;
class VisibleFamiliesModel;

// Makes the browser grid's item widgets, family cards, and binds them to the visible families. Every
// card has the same height, which depends only on the sample size. One feed pushes to the bound cards
// what follows the user's lists and choices, and carries out what their buttons ask.
class FontCardDelegate : public VirtualItemDelegate {
public:
    // The view is the grid the cards live in: a card is sized to its cell before it asks for its sample.
    FontCardDelegate(const BrowserParts& parts, const VisibleFamiliesModel& model, SampleRenderQueue& queue,
        const VirtualItemView& view);

    QWidget* createItemWidget(QWidget* parent) override;
    void bindItemWidget(QWidget* widget, const QModelIndex& index) override;
    void unbindItemWidget(QWidget* widget) override;
    int itemHeight(const QModelIndex& index, int width) const override;
    std::optional<int> uniformItemHeight(int width) const override;

    // Called with the family and the global position when a card asks for its menu.
    void setContextMenuHandler(std::function<void(const QString&, const QPoint&)> handler);

    const LibraryItemFeed& feed() const { return m_feed; }

private:
    std::function<void(const QString&, const QPoint&)> m_menuHandler;
    const BrowserParts m_parts;
    const VisibleFamiliesModel& m_model;
    SampleRenderQueue& m_queue;
    const VirtualItemView& m_view;
    LibraryItemFeed m_feed;
};
