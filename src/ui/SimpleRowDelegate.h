#pragma once

#include "ui/VirtualItemDelegate.h"

class AppState;
class SampleRenderQueue;
class VirtualItemView;
class VisibleFamiliesModel;

// The browser list's item widgets while the family rows are not there yet: one plain row per family,
// its name over one line of sample in the representative face, a click selecting the family. The
// browser installs it in one place (BrowserView::makeListDelegate), where the family rows replace it.
class SimpleRowDelegate : public VirtualItemDelegate {
public:
    static constexpr int kPaddingH = 20;
    static constexpr int kPaddingV = 8;
    static constexpr int kNameHeight = 16;
    static constexpr int kDividerInset = 20;

    // A row's height: the name line, the sample line at the sample size, the paddings and the divider.
    static int heightFor(double previewSize);

    SimpleRowDelegate(
        AppState& state, const VisibleFamiliesModel& model, SampleRenderQueue& queue, const VirtualItemView& view);

    QWidget* createItemWidget(QWidget* parent) override;
    void bindItemWidget(QWidget* widget, const QModelIndex& index) override;
    void unbindItemWidget(QWidget* widget) override;
    int itemHeight(const QModelIndex& index, int width) const override;

private:
    AppState& m_state;
    const VisibleFamiliesModel& m_model;
    SampleRenderQueue& m_queue;
    const VirtualItemView& m_view;
};
