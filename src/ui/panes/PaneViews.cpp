/*
 * Builds the grid and list views of family panes with the shared layout metrics and wires them to
 * the render queue and the browsing state. feedQueue hands the queue keys ordered by visibleKeys
 * each time the realised items change. The pane frame calls followPreviewSize and followActiveFace
 * when the state changes.
 */
#include "ui/panes/PaneViews.h"

#include "app/Browsing.h"
#include "render/SampleRenderQueue.h"
#include "ui/panes/BrowserLayout.h"
#include "ui/panes/VirtualItemView.h"
#include "ui/panes/WaterfallView.h"

namespace PaneViews {

VirtualItemView* makeGrid(QWidget* parent, const QString& name, int keyRole)
{
    auto* grid = new VirtualItemView(parent);
    grid->setObjectName(name);
    grid->setMode(VirtualItemView::Mode::grid);
    grid->setSpacing(BrowserLayout::gridSpacing, BrowserLayout::gridSpacing);
    grid->setContentMargins(QMargins(BrowserLayout::gridPadding, BrowserLayout::gridPadding, BrowserLayout::gridPadding,
        BrowserLayout::gridPadding));
    grid->setKeyRole(keyRole);
    return grid;
}

VirtualItemView* makeList(QWidget* parent, const QString& name, int keyRole)
{
    auto* list = new VirtualItemView(parent);
    list->setObjectName(name);
    list->setMode(VirtualItemView::Mode::list);
    list->setContentMargins(QMargins(0, BrowserLayout::listVerticalPadding, 0, BrowserLayout::listVerticalPadding));
    list->setKeyRole(keyRole);
    return list;
}

void feedQueue(VirtualItemView& view, SampleRenderQueue& queue, SampleKeys keysOf)
{
    // Connected with the view as context, so the lambda goes away with the view; it holds the
    // queue by reference.
    QObject::connect(&view, &VirtualItemView::realisedItemsChanged, &view, [&view, &queue, keysOf] {
        queue.setVisibleItems(visibleKeys(view, [&](int row) { return keysOf(view.itemWidget(row)); }));
    });
}

QStringList visibleKeys(const VirtualItemView& view, const std::function<QStringList(int row)>& keysOf)
{
    const QRect visible = view.visibleContentRect();
    QStringList onScreen;
    QStringList ahead;
    for (int row : view.realisedRows())
        (view.itemRect(row).intersects(visible) ? onScreen : ahead).append(keysOf(row));
    return onScreen + ahead;
}

void followPreviewSize(VirtualItemView& grid, VirtualItemView& list, int minimumColumnWidth)
{
    // The column width is set before the relayout so that the new layout uses it.
    grid.setMinimumColumnWidth(minimumColumnWidth);
    grid.relayout();
    list.relayout();
}

void followActiveFace(WaterfallView& waterfall, const Browsing& browsing)
{
    waterfall.setPreviewText(browsing.previewText());
    if (const std::optional<FontRecord> face = browsing.activeRecord())
        waterfall.setFace({}, face->postScriptName, face->family);
    else
        waterfall.clearFace();
}

} // namespace PaneViews
