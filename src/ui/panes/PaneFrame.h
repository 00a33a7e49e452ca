#pragma once

#include "app/Browsing.h"

#include <QObject>

#include <functional>
#include <optional>

class CompareView;
class LibraryState;
class QWidget;
class VirtualItemView;
class WaterfallView;

// The frame of a family pane: its grid, list, waterfall and compare, which of them is shown, and what they
// follow of the state while shown (the sample size, the active face, the keyboard). The pane keeps its
// model, its placeholders and when it refreshes; it hands the frame the widgets it built.
class PaneFrame final : public QObject {
public:
    // The grid's minimum column width for a sample size.
    using ColumnWidthRule = int (*)(double previewSize);

    // flush brings the pane's pending refresh in before the keyboard is followed, so that the family
    // stepped to is among the items. The views stay the pane's: it deletes them. The library's waterfall
    // shows the active face, again whenever the library's records change.
    PaneFrame(Browsing& browsing, LibraryState& library, VirtualItemView* grid, VirtualItemView* list,
        WaterfallView* waterfall, CompareView* compare, std::function<void()> flush, QObject* parent);
    // A pane with a waterfall and a compare of its own, which follow what they show themselves; its grid's
    // columns are at least columnWidth's width for the sample size.
    PaneFrame(Browsing& browsing, VirtualItemView* grid, VirtualItemView* list, QWidget* waterfall, QWidget* compare,
        ColumnWidthRule columnWidth, std::function<void()> flush, QObject* parent);

    // A pane's own content for the view mode, from its grid, list, waterfall and compare contents.
    template <typename Content> static Content contentFor(Browsing::ViewMode mode)
    {
        switch (mode) {
        case Browsing::ViewMode::list:
            return Content::list;
        case Browsing::ViewMode::waterfall:
            return Content::waterfall;
        case Browsing::ViewMode::compare:
            return Content::compare;
        case Browsing::ViewMode::grid:
            break;
        }
        return Content::grid;
    }

    // The view mode a pane's content shows; a placeholder shows none.
    template <typename Content> static std::optional<Browsing::ViewMode> viewOf(Content content)
    {
        switch (content) {
        case Content::grid:
            return Browsing::ViewMode::grid;
        case Content::list:
            return Browsing::ViewMode::list;
        case Content::waterfall:
            return Browsing::ViewMode::waterfall;
        case Content::compare:
            return Browsing::ViewMode::compare;
        default:
            return std::nullopt;
        }
    }

    // Records the view the pane puts on screen and returns its widget (none for a placeholder); a
    // waterfall shown is given the active face.
    QWidget* show(std::optional<Browsing::ViewMode> view);
    std::optional<Browsing::ViewMode> shown() const { return m_shown; }

private:
    void followPreviewSize();
    void followActiveFace();
    void followKeyboard();

    Browsing& m_browsing;
    VirtualItemView* m_grid;
    VirtualItemView* m_list;
    QWidget* m_waterfall;
    QWidget* m_compare;
    WaterfallView* m_faceWaterfall; // the waterfall that shows the active face, if the pane's does
    ColumnWidthRule m_columnWidth;
    std::function<void()> m_flush;
    std::optional<Browsing::ViewMode> m_shown;
};
