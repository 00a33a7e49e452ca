#pragma once

#include <QStringList>

#include <functional>

class AppState;
class VirtualItemView;
class WaterfallView;

// What the views of a family pane follow of the state, shared by the panes that show them: the grid and
// the list, the waterfall.
namespace PaneViews {

// The render-queue keys of a grid's or list's realised items: those inside the viewport first, then
// those realised ahead of the scroll, above and below.
QStringList visibleKeys(const VirtualItemView& view, const std::function<QStringList(int row)>& keysOf);

// Card and row heights, and the grid's columns, follow the sample size; the items on screen are resized
// in place and ask for their new samples.
void followPreviewSize(VirtualItemView& grid, VirtualItemView& list, double previewSize);

// The waterfall shows the active face in the preview text. Only a waterfall on screen is given it: it
// measures the face on this thread.
void followActiveFace(WaterfallView& waterfall, const AppState& state);

} // namespace PaneViews
