#include "ui/panes/PaneFrame.h"

#include "app/LibraryState.h"
#include "platform/Text.h"
#include "ui/panes/CompareView.h"
#include "ui/panes/PaneViews.h"
#include "ui/panes/VirtualItemView.h"
#include "ui/panes/WaterfallView.h"

PaneFrame::PaneFrame(AppState& state, VirtualItemView* grid, VirtualItemView* list, WaterfallView* waterfall,
    CompareView* compare, std::function<void()> flush, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_grid(grid)
    , m_list(list)
    , m_waterfall(waterfall)
    , m_compare(compare)
    , m_flush(std::move(flush))
{
    connect(&m_state, &AppState::previewSizeChanged, this, &PaneFrame::followPreviewSize);
    for (auto signal :
        { &AppState::selectedFamilyChanged, &AppState::selectedFaceChanged, &AppState::previewTextChanged })
        connect(&m_state, signal, this, &PaneFrame::followActiveFace);
    connect(&m_state.library(), &LibraryState::allRecordsChanged, this, &PaneFrame::followActiveFace);
    connect(&m_state, &AppState::keyboardFocusChanged, this, &PaneFrame::followKeyboard);
    followPreviewSize();
}

QWidget* PaneFrame::show(std::optional<AppState::ViewMode> view)
{
    m_shown = view;
    if (!view)
        return nullptr;
    switch (*view) {
    case AppState::ViewMode::grid:
        return m_grid;
    case AppState::ViewMode::list:
        return m_list;
    case AppState::ViewMode::waterfall:
        followActiveFace();
        return m_waterfall;
    case AppState::ViewMode::compare:
        return m_compare;
    }
    return nullptr;
}

void PaneFrame::followPreviewSize()
{
    PaneViews::followPreviewSize(*m_grid, *m_list, m_state.previewSize());
}

void PaneFrame::followActiveFace()
{
    if (m_shown == AppState::ViewMode::waterfall)
        PaneViews::followActiveFace(*m_waterfall, m_state);
}

void PaneFrame::followKeyboard()
{
    const std::optional<AppState::KeyboardFocus>& focus = m_state.keyboardFocus();
    if (!focus)
        return;
    m_flush();
    if (m_shown == AppState::ViewMode::grid)
        m_grid->followsKeyboard(Text::nfc(focus->family));
    else if (m_shown == AppState::ViewMode::list)
        m_list->followsKeyboard(Text::nfc(focus->family));
}
