#pragma once

#include "ui/browser/VirtualItemDelegate.h"

#include <QPoint>
#include <QSet>
#include <QString>

#include <functional>

class AppState;
class FontRow;
class SampleRenderQueue;
class VirtualItemView;
class VisibleFamiliesModel;

// Makes the browser list's item widgets, family rows each followed by a divider inset on its leading
// edge, binds them to the visible families and keeps which families have their faces open: a row is
// rebound from family to family as the list scrolls, so the open state lives here, keyed by family name,
// and survives scrolling and new filter results.
class FontRowDelegate : public VirtualItemDelegate {
public:
    // The view is the list the rows live in: a row is sized to its place before it asks for samples, and
    // opening or closing its faces tells the list that the row's height changed.
    FontRowDelegate(
        AppState& state, const VisibleFamiliesModel& model, SampleRenderQueue& queue, VirtualItemView& view);

    static constexpr int kDividerInset = 20;

    // The family row of one of the list's item widgets.
    static FontRow* rowOf(QWidget* item);

    bool isExpanded(const QString& family) const;

    QWidget* createItemWidget(QWidget* parent) override;
    void bindItemWidget(QWidget* widget, const QModelIndex& index) override;
    void unbindItemWidget(QWidget* widget) override;
    int itemHeight(const QModelIndex& index, int width) const override;

    // Called with the family and the global position when a row or one of its faces asks for its menu.
    void setContextMenuHandler(std::function<void(const QString&, const QPoint&)> handler);

private:
    void setExpanded(const QString& family, bool expanded);

    AppState& m_state;
    const VisibleFamiliesModel& m_model;
    SampleRenderQueue& m_queue;
    VirtualItemView& m_view;
    QSet<QString> m_expanded; // family names in canonical form
    std::function<void(const QString&, const QPoint&)> m_menuHandler;
};
