#pragma once

#include "app/AppState.h"

#include <QObject>

#include <functional>

class CompareView;
class QWidget;
class VirtualItemView;
class WaterfallView;

// The frame of a family pane: its grid, list, waterfall and compare, which of them is shown, and what they
// follow of the state while shown (the sample size, the active face, the keyboard). The pane keeps its
// model, its placeholders and when it refreshes; it hands the frame the widgets it built.
class PaneFrame final : public QObject {
public:
    enum class View { other, grid, list, waterfall, compare };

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

    // The frame's view for a pane's content; a placeholder is the other view.
    template <typename Content>
    static View viewOf(Content content)
    {
        switch (content) {
        case Content::grid:
            return View::grid;
        case Content::list:
            return View::list;
        case Content::waterfall:
            return View::waterfall;
        case Content::compare:
            return View::compare;
        default:
            return View::other;
        }
    }

    // Records the view the pane puts on screen and returns its widget (none for the other view); a
    // waterfall shown is given the active face.
    QWidget* show(View view);
    View shown() const { return m_shown; }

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
    View m_shown = View::other;
};
