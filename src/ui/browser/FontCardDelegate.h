#pragma once

#include "ui/panes/VirtualItemDelegate.h"

#include <QPoint>
#include <QString>

#include <functional>

class AppState;
class SampleRenderQueue;
class VirtualItemView;
class VisibleFamiliesModel;

// Makes the browser grid's item widgets, family cards, and binds them to the visible families. Every
// card has the same height, which depends only on the sample size.
class FontCardDelegate : public VirtualItemDelegate {
public:
    // The view is the grid the cards live in: a card is sized to its cell before it asks for its sample.
    FontCardDelegate(
        AppState& state, const VisibleFamiliesModel& model, SampleRenderQueue& queue, const VirtualItemView& view);

    QWidget* createItemWidget(QWidget* parent) override;
    void bindItemWidget(QWidget* widget, const QModelIndex& index) override;
    void unbindItemWidget(QWidget* widget) override;
    int itemHeight(const QModelIndex& index, int width) const override;
    std::optional<int> uniformItemHeight(int width) const override;

    // Called with the family and the global position when a card asks for its menu.
    void setContextMenuHandler(std::function<void(const QString&, const QPoint&)> handler);

private:
    std::function<void(const QString&, const QPoint&)> m_menuHandler;
    AppState& m_state;
    const VisibleFamiliesModel& m_model;
    SampleRenderQueue& m_queue;
    const VirtualItemView& m_view;
};
