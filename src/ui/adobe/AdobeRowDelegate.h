#pragma once

#include "ui/browser/VirtualItemDelegate.h"

#include <QSet>
#include <QString>

class AdobeFamiliesModel;
class AdobeFamilyRow;
class AppState;
class SampleRenderQueue;
class VirtualItemView;

// Makes the Adobe list's item widgets, family rows each followed by a divider inset on its leading edge,
// and keeps which rows are open: rows are rebound from family to family as the list scrolls, so the open
// state lives here, keyed by family name, for as long as the pane lives.
class AdobeRowDelegate : public VirtualItemDelegate {
public:
    static constexpr int kDividerInset = 20;

    AdobeRowDelegate(AppState& state, const AdobeFamiliesModel& model, SampleRenderQueue& queue, VirtualItemView& view);

    // The family row of one of the list's item widgets.
    static AdobeFamilyRow* rowOf(QWidget* item);
    bool isExpanded(const QString& family) const;

    QWidget* createItemWidget(QWidget* parent) override;
    void bindItemWidget(QWidget* widget, const QModelIndex& index) override;
    void unbindItemWidget(QWidget* widget) override;
    int itemHeight(const QModelIndex& index, int width) const override;

private:
    void setExpanded(const QString& family, bool expanded);

    AppState& m_state;
    const AdobeFamiliesModel& m_model;
    SampleRenderQueue& m_queue;
    VirtualItemView& m_view;
    QSet<QString> m_expanded; // family names in canonical form
};
