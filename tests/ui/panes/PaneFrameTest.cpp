// The pane frame with a pane's own waterfall and compare: the view each mode puts on screen and the
// grid's columns after the pane's rule.
#include "ui/panes/PaneFrame.h"
#include "app/Browsing.h"
#include "ui/panes/PaneViews.h"
#include "ui/panes/VirtualItemView.h"

#include "../browser/RowsFixture.h"

using namespace rows_test;

namespace {

// A column rule that makes the grid's minimum column width ten times the preview size; 57 gives
// 570.
int tenTimes(double previewSize)
{
    return static_cast<int>(previewSize * 10);
}

class PaneFrameTest : public RowsFixture {
protected:
    QWidget pane;
    VirtualItemView* grid = PaneViews::makeGrid(&pane, QStringLiteral("grid"), Qt::DisplayRole);
    VirtualItemView* list = PaneViews::makeList(&pane, QStringLiteral("list"), Qt::DisplayRole);
    QWidget* waterfall = new QWidget(&pane);
    QWidget* compare = new QWidget(&pane);
    // The frame gets the four views, the column rule and a callback that does nothing here.
    PaneFrame frame { state->browsing(), grid, list, waterfall, compare, &tenTimes, [] {}, &pane };
};

TEST_F(PaneFrameTest, showsThePanesOwnViewsAndFollowsItsColumnRule)
{
    using ViewMode = Browsing::ViewMode;
    const std::pair<std::optional<ViewMode>, QWidget*> cases[] = {
        { ViewMode::grid, grid },
        { ViewMode::list, list },
        { ViewMode::waterfall, waterfall },
        { ViewMode::compare, compare },
        { std::nullopt, nullptr },
    };
    for (const auto& [mode, view] : cases) {
        // show returns the widget it put on screen; with no mode it shows none and returns null.
        EXPECT_EQ(frame.show(mode), view);
        EXPECT_EQ(frame.shown(), mode);
    }

    // The rule applies as soon as the frame is built and again each time the preview size changes.
    EXPECT_EQ(grid->minimumColumnWidth(), tenTimes(state->browsing().previewSize()));
    state->browsing().setPreviewSize(57);
    EXPECT_EQ(grid->minimumColumnWidth(), 570);
}

} // namespace
