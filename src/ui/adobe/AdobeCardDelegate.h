#pragma once

#include "ui/panes/VirtualItemDelegate.h"

class AdobeFamiliesModel;
class AppState;
class SampleRenderQueue;
class VirtualItemView;

// Makes the Adobe grid's item widgets, family cards, and binds them to the shown families. Every card
// has the same height, which depends only on the sample size.
class AdobeCardDelegate : public VirtualItemDelegate {
public:
    AdobeCardDelegate(
        AppState& state, const AdobeFamiliesModel& model, SampleRenderQueue& queue, const VirtualItemView& view);

    QWidget* createItemWidget(QWidget* parent) override;
    void bindItemWidget(QWidget* widget, const QModelIndex& index) override;
    void unbindItemWidget(QWidget* widget) override;
    int itemHeight(const QModelIndex& index, int width) const override;

private:
    AppState& m_state;
    const AdobeFamiliesModel& m_model;
    SampleRenderQueue& m_queue;
    const VirtualItemView& m_view;
};
