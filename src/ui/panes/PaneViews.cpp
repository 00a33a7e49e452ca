#include "ui/panes/PaneViews.h"

#include "app/AppState.h"
#include "ui/browser/BrowserLayout.h"
#include "ui/browser/VirtualItemView.h"
#include "ui/browser/WaterfallView.h"

namespace PaneViews {

QStringList visibleKeys(const VirtualItemView& view, const std::function<QStringList(int row)>& keysOf)
{
    const QRect visible = view.visibleContentRect();
    QStringList onScreen;
    QStringList ahead;
    for (int row : view.realisedRows())
        (view.itemRect(row).intersects(visible) ? onScreen : ahead).append(keysOf(row));
    return onScreen + ahead;
}

void followPreviewSize(VirtualItemView& grid, VirtualItemView& list, double previewSize)
{
    grid.setMinimumColumnWidth(BrowserLayout::gridMinimumColumnWidth(previewSize));
    grid.relayout();
    list.relayout();
}

void followActiveFace(WaterfallView& waterfall, const AppState& state)
{
    waterfall.setPreviewText(state.previewText());
    if (const std::optional<FontRecord> face = state.activeRecord())
        waterfall.setFace({}, face->postScriptName, face->family);
    else
        waterfall.clearFace();
}

} // namespace PaneViews
