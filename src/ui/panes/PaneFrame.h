#pragma once

#include "app/AppState.h"

#include <QObject>

#include <functional>
#include <optional>

class CompareView;
class QWidget;
class VirtualItemView;
class WaterfallView;

// The frame of a family pane: its grid, list, waterfall and compare, which of them is shown, and what they
// follow of the state while shown (the sample size, the active face, the keyboard). The pane keeps its
// model, its placeholders and when it refreshes; it hands the frame the widgets it built.
class PaneFrame final : public QObject {
public:
    // flush brings the pane's pending refresh in before the keyboard is followed, so that the family
    // stepped to is among the items. The views stay the pane's: it deletes them.
    PaneFrame(AppState& state, VirtualItemView* grid, VirtualItemView* list, WaterfallView* waterfall,
        CompareView* compare, std::function<void()> flush, QObject* parent);

    // A pane's own content for the view mode, from its grid, list, waterfall and compare contents.
    template <typename Content>
    static Content contentFor(AppState::ViewMode mode)
    {
        switch (mode) {
        case AppState::ViewMode::list:
            return Content::list;
        case AppState::ViewMode::waterfall:
            return Content::waterfall;
        case AppState::ViewMode::compare:
            return Content::compare;
        case AppState::ViewMode::grid:
            break;
        }
        return Content::grid;
    }

    // The view mode a pane's content shows; a placeholder shows none.
    template <typename Content>
    static std::optional<AppState::ViewMode> viewOf(Content content)
    {
        switch (content) {
        case Content::grid:
            return AppState::ViewMode::grid;
        case Content::list:
            return AppState::ViewMode::list;
        case Content::waterfall:
            return AppState::ViewMode::waterfall;
        case Content::compare:
            return AppState::ViewMode::compare;
        default:
            return std::nullopt;
        }
    }

    // Records the view the pane puts on screen and returns its widget (none for a placeholder); a
    // waterfall shown is given the active face.
    QWidget* show(std::optional<AppState::ViewMode> view);
    std::optional<AppState::ViewMode> shown() const { return m_shown; }

private:
    void followPreviewSize();
    void followActiveFace();
    void followKeyboard();

    AppState& m_state;
    VirtualItemView* m_grid;
    VirtualItemView* m_list;
    WaterfallView* m_waterfall;
    CompareView* m_compare;
    std::function<void()> m_flush;
    std::optional<AppState::ViewMode> m_shown;
};
