/*
 * Shows the library's visible families as a grid, list, waterfall or comparison, or a placeholder
 * when none pass, and swaps the whole library pane for a side pane when the sidebar selection has
 * one. State signals only set a flag and post a queued flushRefresh, so a burst of changes costs
 * one refresh; the pane frame can run a pending one at once through the same flushRefresh. refresh
 * picks the pane and feeds the model, then showContent asks the frame for the mode's view and puts
 * a placeholder in its place when needed. The grid and list each have their own render queue, fed
 * with the sample keys of the items they make.
 */
#include "ui/browser/BrowserView.h"

#include "app/Browsing.h"
#include "app/LibraryState.h"
#include "app/VisibleFamilies.h"
#include "platform/Text.h"
#include "render/SampleRenderQueue.h"
#include "ui/browser/FilterBar.h"
#include "ui/browser/FontCard.h"
#include "ui/browser/FontCardDelegate.h"
#include "ui/browser/FontRow.h"
#include "ui/browser/FontRowDelegate.h"
#include "ui/browser/VisibleFamiliesModel.h"
#include "ui/panes/BrowserLayout.h"
#include "ui/panes/CompareView.h"
#include "ui/panes/PaneDivider.h"
#include "ui/panes/PaneFrame.h"
#include "ui/panes/PaneViews.h"
#include "ui/panes/Panes.h"
#include "ui/panes/VirtualItemView.h"
#include "ui/panes/WaterfallView.h"
#include "ui/widgets/ContentUnavailableView.h"
#include "ui/widgets/Styles.h"

#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A margin-free, named column that holds one widget; the filter bar is put in it.
QWidget* emptySlot(const char* name, QWidget* parent)
{
    auto* slot = new QWidget(parent);
    slot->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return slot;
}

} // namespace

// An unread library comes first; then any active filter or a sidebar selection other than all
// makes the empty list a "no match", which offers the reset; only an unfiltered "all" over a read
// library is an empty library.
BrowserView::Placeholder BrowserView::placeholderFor(
    const Filters& filters, const SidebarSelection& selection, bool libraryRead)
{
    if (!libraryRead)
        return Placeholder::unread;
    if (filters.isActive() || selection.kind() != SidebarSelection::Kind::all)
        return Placeholder::noMatch;
    return Placeholder::emptyLibrary;
}

// The order matters: the side panes need m_panes, the filter bar needs the side panes, and the
// frame is made after buildLibraryPane because it is handed the four views' pointers.
BrowserView::BrowserView(const BrowserParts& parts, FaceRenderer& renderer, QWidget* parent)
    : QWidget(parent)
    , m_parts(parts)
    , m_renderer(renderer)
    , m_model(new VisibleFamiliesModel(this))
    , m_gridQueue(std::make_unique<SampleRenderQueue>(renderer))
    , m_listQueue(std::make_unique<SampleRenderQueue>(renderer))
{
    setObjectName(QStringLiteral("BrowserView"));
    m_panes = new QStackedLayout(this);
    m_panes->setContentsMargins(0, 0, 0, 0);
    m_sidePanes = std::make_unique<Panes>(m_parts.browsing, *m_panes);
    buildLibraryPane();
    m_panes->addWidget(m_libraryPane);

    // Everything the visible families depend on, and the mode the panes show; the pass itself waits for
    // the next turn.
    connect(&m_parts.visibleFamilies, &VisibleFamilies::inputsChanged, this, &BrowserView::scheduleRefresh);
    connect(&m_parts.browsing, &Browsing::effectiveViewModeChanged, this, &BrowserView::scheduleRefresh);
    // Whether an empty list is an empty library changes when a load ends.
    connect(&m_parts.library, &LibraryState::isIndexingChanged, this, &BrowserView::scheduleRefresh);
    // The frame's callback runs a pending refresh at once.
    m_frame = new PaneFrame(
        m_parts.browsing, m_parts.library, m_grid, m_list, m_waterfall, m_compare, [this] { flushRefresh(); }, this);
    connect(&m_parts.browsing, &Browsing::scrollTargetChanged, this, &BrowserView::followScrollTarget);

    // The scroll target and the contents are applied straight away, not posted.
    followScrollTarget();
    refresh();
}

BrowserView::~BrowserView()
{
    // The item widgets and delegates use the queues, which are members: they go first. Hidden first, so
    // that removing the shown view does not bring another one on screen on the way out.
    hide();
    delete m_grid;
    delete m_list;
}

void BrowserView::buildLibraryPane()
{
    m_libraryPane = new QWidget(this);
    m_libraryPane->setObjectName(QStringLiteral("LibraryPane"));
    auto* column = new QVBoxLayout(m_libraryPane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_filterBarSlot = emptySlot("FilterBarSlot", m_libraryPane);
    m_filterBar = new FilterBar(m_parts, *m_sidePanes, m_filterBarSlot);
    m_filterBarSlot->layout()->addWidget(m_filterBar);
    column->addWidget(m_filterBarSlot);
    column->addWidget(new PaneDivider(m_libraryPane));

    auto* contents = new QWidget(m_libraryPane);
    m_contents = new QStackedLayout(contents);
    m_contents->setContentsMargins(0, 0, 0, 0);
    // Stretch 1, so the stack takes all the height under the filter bar.
    column->addWidget(contents, 1);

    m_noMatch = new ContentUnavailableView(QStringLiteral("magnifyingglass"), tr("Aucune police"), contents);
    m_noMatch->setObjectName(QStringLiteral("NoMatchPlaceholder"));
    m_noMatch->setDescription(tr("Aucune police ne correspond à ces critères."));
    m_resetButton = m_noMatch->addAction(tr("Réinitialiser les filtres"));
    m_resetButton->setObjectName(QStringLiteral("ResetFiltersButton"));
    connect(m_resetButton, &QPushButton::clicked, this, &BrowserView::resetFilters);

    m_emptyLibrary = new ContentUnavailableView(QStringLiteral("textformat"), tr("Bibliothèque vide"), contents);
    m_emptyLibrary->setObjectName(QStringLiteral("EmptyLibraryPlaceholder"));
    m_emptyLibrary->setDescription(tr("Aucune police détectée sur cet ordinateur."));

    // An empty widget: nothing is shown while the library has not been read.
    m_unread = new QWidget(contents);
    m_unread->setObjectName(QStringLiteral("UnreadPlaceholder"));

    m_grid = PaneViews::makeGrid(contents, QStringLiteral("FamilyGrid"), VisibleFamiliesModel::KeyRole);
    // Both the cards and the rows open the same family menu.
    const auto openMenu = [this](const QString& family, const QPoint& at) { showFamilyMenu(family, at); };
    auto cards = std::make_unique<FontCardDelegate>(m_parts, *m_model, *m_gridQueue, *m_grid);
    cards->setContextMenuHandler(openMenu);
    m_grid->setDelegate(std::move(cards));
    m_grid->setModel(m_model);

    m_list = PaneViews::makeList(contents, QStringLiteral("FamilyList"), VisibleFamiliesModel::KeyRole);
    auto rows = std::make_unique<FontRowDelegate>(m_parts, *m_model, *m_listQueue, *m_list);
    rows->setContextMenuHandler(openMenu);
    m_list->setDelegate(std::move(rows));
    m_list->setModel(m_model);

    m_waterfall = new WaterfallView(m_renderer, contents);
    m_waterfall->setObjectName(QStringLiteral("Waterfall"));
    m_compare = new CompareView(m_parts.browsing, m_parts.library, m_renderer, contents);
    m_compare->setObjectName(QStringLiteral("Compare"));

    // The three placeholders and four views share one stack; showContent chooses which is current.
    for (QWidget* widget : { static_cast<QWidget*>(m_noMatch), static_cast<QWidget*>(m_emptyLibrary), m_unread,
             static_cast<QWidget*>(m_grid), static_cast<QWidget*>(m_list), static_cast<QWidget*>(m_waterfall),
             static_cast<QWidget*>(m_compare) })
        m_contents->addWidget(widget);

    // Each view tells its queue which sample keys its items need: one per card, and whatever
    // sampleKeys gives per row.
    PaneViews::feedQueue(
        *m_grid, *m_gridQueue, [](QWidget* item) { return QStringList { static_cast<FontCard*>(item)->key() }; });
    PaneViews::feedQueue(
        *m_list, *m_listQueue, [](QWidget* item) { return FontRowDelegate::rowOf(item)->sampleKeys(); });
    // A view that has scrolled to the target reports it, and the browsing target is cleared.
    connect(m_grid, &VirtualItemView::scrollTargetConsumed, this, &BrowserView::consumeScrollTarget);
    connect(m_list, &VirtualItemView::scrollTargetConsumed, this, &BrowserView::consumeScrollTarget);
}

// The kind the current side pane answers to, or none while the library pane shows; m_paneSlot is
// the one the last refresh chose.
std::optional<SidebarSelection::Kind> BrowserView::pane() const
{
    if (!m_paneSlot)
        return std::nullopt;
    return m_paneSlot->answers();
}

void BrowserView::addPane(PaneSlot::Pane pane)
{
    // The slot is only registered here; it shows on the next refresh, except in the case below.
    PaneSlot* slot = m_sidePanes->add(std::move(pane));
    // A pane brought in while the sidebar already selects its item shows at once.
    if (slot->answers() == m_parts.browsing.sidebarSelection().kind())
        refresh();
}

void BrowserView::setScheduler(Scheduler& scheduler)
{
    m_grid->setScheduler(scheduler);
    m_list->setScheduler(scheduler);
}

// Clears the filters and returns to "all", the two conditions under which placeholderFor gives
// noMatch.
void BrowserView::resetFilters()
{
    m_parts.browsing.setFilters(Filters());
    m_parts.browsing.setSidebarSelection(SidebarSelection::all());
}

void BrowserView::showFamilyMenu(const QString& family, const QPoint& globalPosition)
{
    // The family as shown: the filters may have kept only some of its faces.
    const QList<FontFamily>& shown = m_model->families();
    const auto it = std::find_if(shown.cbegin(), shown.cend(),
        [&](const FontFamily& candidate) { return Text::canonicallyEqual(candidate.name, family); });
    // A family that has left the shown list since the click gets no menu.
    if (it == shown.cend())
        return;
    // Only one family menu is open at a time; the menus are deleted when closed, through
    // WA_DeleteOnClose.
    if (m_familyMenu)
        m_familyMenu->close();
    auto* menu = new FontContextMenu(m_parts, *it, m_specimenExport, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_familyMenu = menu;
    menu->popup(globalPosition);
}

void BrowserView::scheduleRefresh()
{
    // Families that arrive in an empty library make its text untrue at once, while the refresh waits
    // for the next turn, which a busy start can hold back long enough to be seen.
    if (!m_paneSlot && m_content == Content::placeholder && m_placeholder == Placeholder::emptyLibrary
        && !m_parts.library.families().isEmpty())
        showPlaceholder(Placeholder::unread);
    // One queued call at a time: signals that come before it runs only ride on the flag.
    if (m_refreshPosted)
        return;
    m_refreshPosted = true;
    QMetaObject::invokeMethod(this, &BrowserView::flushRefresh, Qt::QueuedConnection);
}

void BrowserView::flushRefresh()
{
    // The queued call does nothing when refresh already ran directly, from addPane or the frame,
    // since refresh clears the flag.
    if (m_refreshPosted)
        refresh();
}

void BrowserView::refresh()
{
    // Cleared first, so a signal raised during the pass posts a fresh refresh.
    m_refreshPosted = false;
    m_paneSlot = m_sidePanes->slotFor(m_parts.browsing.sidebarSelection());
    if (m_paneSlot) {
        // With a side pane, the frame is told that no view shows.
        m_frame->show(std::nullopt);
        m_panes->setCurrentWidget(m_paneSlot);
        return;
    }

    // The state answers from its cache while nothing the families depend on changed.
    m_model->setFamilies(m_parts.visibleFamilies.families());
    if (m_model->rowCount() == 0) {
        showPlaceholder(placeholderFor(
            m_parts.browsing.filters(), m_parts.browsing.sidebarSelection(), m_parts.library.hasReadLibrary()));
    } else {
        // The view mode chooses the grid, list, waterfall or comparison.
        showContent(PaneFrame::contentFor<Content>(m_parts.browsing.effectiveViewMode()));
    }
    m_panes->setCurrentWidget(m_libraryPane);
}

void BrowserView::showPlaceholder(Placeholder placeholder)
{
    m_placeholder = placeholder;
    showContent(Content::placeholder);
}

void BrowserView::showContent(Content content)
{
    m_content = content;
    // The frame always receives the content's view; for a placeholder that view is then swapped
    // for the widget matching m_placeholder, which must already be set, as showPlaceholder does.
    QWidget* view = m_frame->show(PaneFrame::viewOf(content));
    if (content == Content::placeholder) {
        switch (m_placeholder) {
        case Placeholder::noMatch:
            view = m_noMatch;
            break;
        case Placeholder::emptyLibrary:
            view = m_emptyLibrary;
            break;
        case Placeholder::unread:
            view = m_unread;
            break;
        }
    }
    m_contents->setCurrentWidget(view);
}

void BrowserView::followScrollTarget()
{
    // Both views hold the target; only the one on screen runs it, and a view shown later honours it.
    std::optional<QString> key;
    if (const std::optional<QString>& target = m_parts.browsing.scrollTarget())
        key = Text::nfc(*target);
    m_grid->scrollToTarget(key);
    m_list->scrollToTarget(key);
}

void BrowserView::consumeScrollTarget(const QString& key)
{
    const std::optional<QString>& target = m_parts.browsing.scrollTarget();
    // Cleared only while the target still names that family, compared canonically, so a newer
    // target set in the meantime survives a late report.
    if (target && Text::canonicallyEqual(*target, key))
        m_parts.browsing.setScrollTarget(std::nullopt);
}
