#pragma once

#include <QStringList>

#include <functional>

class Browsing;
class QWidget;
class SampleRenderQueue;
class VirtualItemView;
class WaterfallView;

// What the views of a family pane follow of the state, shared by the panes that show them: the grid and
// the list, the waterfall.
namespace PaneViews {

// An empty grid or list of a family pane, its items keyed by the model's key role.
VirtualItemView* makeGrid(QWidget* parent, const QString& name, int keyRole);
VirtualItemView* makeList(QWidget* parent, const QString& name, int keyRole);

// Keeps the queue's visible items those of the view's realised items, in the order of visibleKeys. The
// view goes before the queue.
using SampleKeys = QStringList (*)(QWidget* item);
void feedQueue(VirtualItemView& view, SampleRenderQueue& queue, SampleKeys keysOf);

// The render-queue keys of a grid's or list's realised items: those inside the viewport first, then
// those realised ahead of the scroll, above and below.
QStringList visibleKeys(const VirtualItemView& view, const std::function<QStringList(int row)>& keysOf);

// Card and row heights, and the grid's columns (at least minimumColumnWidth wide, which the pane derives
// from the sample size), follow the sample size; the items on screen are resized in place and ask for
// their new samples.
void followPreviewSize(VirtualItemView& grid, VirtualItemView& list, int minimumColumnWidth);

// The waterfall shows the active face in the preview text. Only a waterfall on screen is given it: it
// measures the face on this thread.
void followActiveFace(WaterfallView& waterfall, const Browsing& browsing);

} // namespace PaneViews
