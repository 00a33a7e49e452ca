/*
 * Holds a family pane's four views, records which one is shown and keeps it in step with the
 * browsing. Both constructors relayout the grid and list on size changes and follow the keyboard
 * focus; only the library one sets a face waterfall, updated on selection, preview text and record
 * changes. The handlers read the mode show() last recorded, so views that are not shown are left
 * alone.
 */
#include "ui/panes/PaneFrame.h"
#include "app/Browsing.h"

#include "app/LibraryState.h"
#include "platform/Text.h"
#include "ui/panes/BrowserLayout.h"
#include "ui/panes/CompareView.h"
#include "ui/panes/PaneViews.h"
#include "ui/panes/VirtualItemView.h"
#include "ui/panes/WaterfallView.h"

// The general constructor does the shared wiring; the waterfall is kept again, typed, so that
// followActiveFace can drive it.
PaneFrame::PaneFrame(Browsing& browsing, LibraryState& library, VirtualItemView* grid, VirtualItemView* list,
    WaterfallView* waterfall, CompareView* compare, std::function<void()> flush, QObject* parent)
    : PaneFrame(browsing, grid, list, static_cast<QWidget*>(waterfall), static_cast<QWidget*>(compare),
        &BrowserLayout::gridMinimumColumnWidth, std::move(flush), parent)
{
    m_faceWaterfall = waterfall;
    connect(&library, &LibraryState::allRecordsChanged, this, &PaneFrame::followActiveFace);
    for (auto signal :
        { &Browsing::selectedFamilyChanged, &Browsing::selectedFaceChanged, &Browsing::previewTextChanged })
        connect(&m_browsing, signal, this, &PaneFrame::followActiveFace);
}

PaneFrame::PaneFrame(Browsing& browsing, VirtualItemView* grid, VirtualItemView* list, QWidget* waterfall,
    QWidget* compare, ColumnWidthRule columnWidth, std::function<void()> flush, QObject* parent)
    : QObject(parent)
    , m_browsing(browsing)
    , m_grid(grid)
    , m_list(list)
    , m_waterfall(waterfall)
    , m_compare(compare)
    , m_faceWaterfall(nullptr)
    , m_columnWidth(columnWidth)
    , m_flush(std::move(flush))
{
    connect(&m_browsing, &Browsing::previewSizeChanged, this, &PaneFrame::followPreviewSize);
    connect(&m_browsing, &Browsing::keyboardFocusChanged, this, &PaneFrame::followKeyboard);
    // Run once here so both views start at the current size, not only after its first change.
    followPreviewSize();
}

QWidget* PaneFrame::show(std::optional<Browsing::ViewMode> view)
{
    m_shown = view;
    if (!view)
        return nullptr;
    switch (*view) {
    case Browsing::ViewMode::grid:
        return m_grid;
    case Browsing::ViewMode::list:
        return m_list;
    case Browsing::ViewMode::waterfall:
        // Changes skipped while another view was shown are caught up as it appears.
        followActiveFace();
        return m_waterfall;
    case Browsing::ViewMode::compare:
        return m_compare;
    }
    return nullptr;
}

void PaneFrame::followPreviewSize()
{
    PaneViews::followPreviewSize(*m_grid, *m_list, m_columnWidth(m_browsing.previewSize()));
}

void PaneFrame::followActiveFace()
{
    if (m_faceWaterfall && m_shown == Browsing::ViewMode::waterfall)
        PaneViews::followActiveFace(*m_faceWaterfall, m_browsing);
}

void PaneFrame::followKeyboard()
{
    const std::optional<Browsing::KeyboardFocus>& focus = m_browsing.keyboardFocus();
    if (!focus)
        return;
    // The pending refresh comes first, so the focused family is among the items; its name is put
    // in canonical form, as the model's row keys are.
    m_flush();
    if (m_shown == Browsing::ViewMode::grid)
        m_grid->followsKeyboard(Text::nfc(focus->family));
    else if (m_shown == Browsing::ViewMode::list)
        m_list->followsKeyboard(Text::nfc(focus->family));
}
