#pragma once

#include "app/Filters.h"
#include "app/SidebarSelection.h"
#include "ui/browser/BrowserParts.h"
#include "ui/browser/FontContextMenu.h"
#include "ui/panes/PaneSlot.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class CompareView;
class ContentUnavailableView;
class FaceRenderer;
class FilterBar;
class PaneFrame;
class Panes;
class QPushButton;
class QStackedLayout;
class SampleRenderQueue;
class Scheduler;
class VirtualItemDelegate;
class VirtualItemView;
class VisibleFamiliesModel;
class WaterfallView;

// The main window's detail column. The sidebar selection picks the pane: a side pane that answers it
// (each plugs in through its own slot, see Panes), or the library browser: the filter bar's place above
// the families that the selection, search and filters let through, in the view mode of the state (grid of
// family cards, list of family rows, waterfall, comparison), or a placeholder when no family passes.
// Until the library was read, an empty list says nothing, and neither does the placeholder.
//
// The visible families come from VisibleFamilies' cache, read once per change of what they depend on:
// changes are collected and handled on the next turn of the event loop, so a burst of changes (a reset
// of the filters and of the selection) costs one filter pass, and scrolling, hovering or resizing never
// run one. Grid and list share one model of those families, keyed by family name; each has its own
// sample queue, so only the items on screen wait for samples.
class BrowserView : public QWidget {
    Q_OBJECT

public:
    enum class Content { placeholder, grid, list, waterfall, compare };
    // `unread` says nothing: the library was not read yet, or the families shown are being worked out.
    enum class Placeholder { noMatch, emptyLibrary, unread };

    // Before the library was read, nothing: an empty list then only says that nothing was read yet.
    // With any filter set or a selection other than the whole library, the no-match placeholder (which
    // offers the reset); otherwise the library is simply empty.
    static Placeholder placeholderFor(const Filters& filters, const SidebarSelection& selection, bool libraryRead);

    // The renderer must outlive the view.
    BrowserView(const BrowserParts& parts, FaceRenderer& renderer, QWidget* parent = nullptr);
    ~BrowserView() override;

    // Timing of the scroll-to-target runs; the program's real scheduler by default.
    void setScheduler(Scheduler& scheduler);

    // The sidebar item whose side pane shows; none while the library shows.
    std::optional<SidebarSelection::Kind> pane() const;
    Content content() const { return m_content; }
    Placeholder placeholder() const { return m_placeholder; }

    VisibleFamiliesModel* model() const { return m_model; }
    VirtualItemView* gridView() const { return m_grid; }
    VirtualItemView* listView() const { return m_list; }
    WaterfallView* waterfallView() const { return m_waterfall; }
    CompareView* compareView() const { return m_compare; }
    ContentUnavailableView* noMatchView() const { return m_noMatch; }
    ContentUnavailableView* emptyLibraryView() const { return m_emptyLibrary; }
    QWidget* unreadView() const { return m_unread; }
    QPushButton* resetButton() const { return m_resetButton; }
    SampleRenderQueue* gridQueue() const { return m_gridQueue.get(); }
    SampleRenderQueue* listQueue() const { return m_listQueue.get(); }

    // Places of views that other parts of the browser bring; empty until then (the filter bar is there).
    QWidget* filterBarSlot() const { return m_filterBarSlot; }
    FilterBar* filterBar() const { return m_filterBar; }

    // Brings a side pane in, shown in the library's place while the sidebar selects what it answers.
    void addPane(PaneSlot::Pane pane);
    const Panes& panes() const { return *m_sidePanes; }

    // The placeholder's button: every filter back to its default in one change, search text included,
    // then the whole library.
    void resetFilters();

    // The family menu's specimen items call it; without one the menu has none.
    void setSpecimenExport(FontContextMenu::SpecimenExport exporter) { m_specimenExport = std::move(exporter); }
    // Opens the menu of a shown family at a global position; the menu open now, if any.
    void showFamilyMenu(const QString& family, const QPoint& globalPosition);
    FontContextMenu* familyMenu() const { return m_familyMenu; }

private:
    void buildLibraryPane();

    void scheduleRefresh();
    void refresh();
    void flushRefresh();
    void showPlaceholder(Placeholder placeholder);
    void showContent(Content content);
    void followScrollTarget();
    void consumeScrollTarget(const QString& key);

    const BrowserParts m_parts;
    FaceRenderer& m_renderer;
    VisibleFamiliesModel* m_model;
    std::unique_ptr<SampleRenderQueue> m_gridQueue;
    std::unique_ptr<SampleRenderQueue> m_listQueue;

    QStackedLayout* m_panes = nullptr;
    QWidget* m_libraryPane = nullptr;
    std::unique_ptr<Panes> m_sidePanes;
    QWidget* m_filterBarSlot = nullptr;
    FilterBar* m_filterBar = nullptr;
    FontContextMenu::SpecimenExport m_specimenExport;
    QPointer<FontContextMenu> m_familyMenu;
    QStackedLayout* m_contents = nullptr;
    ContentUnavailableView* m_noMatch = nullptr;
    ContentUnavailableView* m_emptyLibrary = nullptr;
    QWidget* m_unread = nullptr;
    QPushButton* m_resetButton = nullptr;
    VirtualItemView* m_grid = nullptr;
    VirtualItemView* m_list = nullptr;
    WaterfallView* m_waterfall = nullptr;
    CompareView* m_compare = nullptr;
    PaneFrame* m_frame = nullptr;

    PaneSlot* m_paneSlot = nullptr; // the side pane shown, if any
    Content m_content = Content::placeholder;
    Placeholder m_placeholder = Placeholder::unread;
    bool m_refreshPosted = false;
};
