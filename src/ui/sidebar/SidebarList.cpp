/*
 * A tree view set up as a flat, always-expanded, single-selection list that paints through
 * SidebarDelegate. For each row with a help title it keeps a transparent child widget of the
 * viewport that carries that row's hover help. setModel connects the model's reset and data-change
 * signals to rebuildRowHelp, which reuses hosts by selection and deletes those whose rows lost
 * their help. placeRowHelp moves each host over its row after scrolling and layout changes.
 * Because the hosts pass mouse events through, viewportEvent turns hover events into Enter and
 * Leave events sent to the host under the pointer, and m_hovered holds the one currently entered.
 */
#include "ui/sidebar/SidebarList.h"

#include "ui/sidebar/SidebarDelegate.h"
#include "ui/sidebar/SidebarModel.h"
#include "ui/widgets/HoverHelp.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QHoverEvent>
#include <QMouseEvent>

SidebarList::SidebarList(QWidget* parent)
    : QTreeView(parent)
{
    setObjectName(QStringLiteral("SidebarList"));
    setHeaderHidden(true);
    // No root decoration, indentation or expanding by the user, so headers read as plain labels;
    // expandAll opens every section after each reset instead.
    setRootIsDecorated(false);
    setIndentation(0);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    // Headers and rows return different heights from the delegate's sizeHint, so uniform row
    // heights would size them wrongly.
    setUniformRowHeights(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setDragEnabled(false);
    setAcceptDrops(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse tracking and WA_Hover make the viewport receive the HoverEnter, HoverMove and
    // HoverLeave events that viewportEvent forwards to the hosts.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    // The sidebar sits on the window's own colour, apart from the content columns.
    viewport()->setBackgroundRole(QPalette::Window);
    setItemDelegate(new SidebarDelegate(this));
}

SidebarModel* SidebarList::sidebarModel() const
{
    // Null when no model is set or the model is not a SidebarModel; rebuildRowHelp, placeRowHelp
    // and hoverRow all check for this.
    return qobject_cast<SidebarModel*>(model());
}

void SidebarList::setModel(QAbstractItemModel* model)
{
    QTreeView::setModel(model);
    if (!model)
        return;
    // After the view's own handling of the same signals, so the rows exist again when help is rebuilt.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        expandAll();
        rebuildRowHelp();
    });
    // Texts of the rows with help change in place (a renamed smart collection, a folder's count).
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& topLeft) {
        // Only topLeft is read because the model's refresh reports each section's rows in a
        // separate dataChanged, so the first row names the section. A header has an invalid parent
        // and is skipped.
        const QVariant section = topLeft.data(SidebarModel::SectionIdRole);
        if (topLeft.parent().isValid()
            && (section.value<SidebarModel::SectionId>() == SidebarModel::SectionId::folders
                || section.value<SidebarModel::SectionId>() == SidebarModel::SectionId::smartCollections))
            rebuildRowHelp();
    });
    // A model set here gets no reset signal for its first contents, so expanding and building the
    // hosts happen at once.
    expandAll();
    rebuildRowHelp();
}

QWidget* SidebarList::rowHelpHost(const SidebarSelection& selection) const
{
    // An unknown selection yields an empty QPointer, and so does a host whose widget was deleted,
    // so both come back as null.
    return m_rowHelp.value(selection).data();
}

void SidebarList::mousePressEvent(QMouseEvent* event)
{
    // The menu is for the row under the pointer; the selection stays where it is.
    if (event->button() == Qt::RightButton) {
        // Accepting the press without the base call keeps the view from moving its selection or
        // current index.
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

bool SidebarList::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        // The event belongs to the viewport, so its position is already in the viewport
        // coordinates that indexAt expects.
        hoverRow(static_cast<QHoverEvent*>(event)->position().toPoint());
        break;
    case QEvent::HoverLeave:
    // A plain Leave is handled as well as HoverLeave, so the hovered host is left either way.
    case QEvent::Leave:
        leaveHoveredRow();
        break;
    default:
        break;
    }
    // Events are only observed here; the base class still handles each one.
    return QTreeView::viewportEvent(event);
}

void SidebarList::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    // Hosts are placed in viewport coordinates, so after a scroll they would cover the wrong rows
    // until placed again.
    placeRowHelp();
}

void SidebarList::updateGeometries()
{
    QTreeView::updateGeometries();
    // Layout changes move rows the same way, so hosts follow them here too.
    placeRowHelp();
}

void SidebarList::rebuildRowHelp()
{
    const SidebarModel* sidebar = sidebarModel();
    // Each reused host is taken out of m_rowHelp into kept, so whatever remains in m_rowHelp after
    // the loop belongs to rows that no longer have help and is deleted.
    QHash<SidebarSelection, QPointer<QWidget>> kept;
    if (sidebar) {
        for (int s = 0; s < sidebar->rowCount(); ++s) {
            const QModelIndex header = sidebar->index(s, 0);
            for (int r = 0; r < sidebar->rowCount(header); ++r) {
                const QModelIndex index = sidebar->index(r, 0, header);
                const QString title = index.data(SidebarModel::HelpTitleRole).toString();
                if (title.isEmpty())
                    continue;
                const auto selection = index.data(SidebarModel::SelectionRole).value<SidebarSelection>();
                QPointer<QWidget> host = m_rowHelp.take(selection);
                // take returns a null QPointer both for a selection never seen and for a host
                // already destroyed, and in either case a fresh host is made.
                if (!host) {
                    host = new QWidget(viewport());
                    host->setObjectName(QLatin1String(kRowHelpHostName));
                    host->setAttribute(Qt::WA_TransparentForMouseEvents);
                    host->setAttribute(Qt::WA_NoSystemBackground);
                    host->setFocusPolicy(Qt::NoFocus);
                    host->show();
                }
                // Attaching again keeps the anchor, and a bubble it shows, and only changes its texts.
                HoverHelp::attachVerbatim(host, title, index.data(SidebarModel::HelpDetailRole).toString());
                kept.insert(selection, host);
            }
        }
    }
    for (const QPointer<QWidget>& gone : std::as_const(m_rowHelp)) {
        // The host about to be deleted stops being the hovered one, so no Leave is sent to it
        // later.
        if (gone == m_hovered)
            m_hovered.clear();
        // Deleting a null data() does nothing, so hosts already destroyed are simply skipped.
        delete gone.data();
    }
    m_rowHelp = kept;
    // New hosts start with default geometry, so all hosts are placed before returning.
    placeRowHelp();
}

void SidebarList::placeRowHelp()
{
    const SidebarModel* sidebar = sidebarModel();
    if (!sidebar)
        return;
    for (auto it = m_rowHelp.cbegin(); it != m_rowHelp.cend(); ++it) {
        if (!it.value())
            continue;
        const QModelIndex index = sidebar->indexOf(it.key());
        const QRect rect = index.isValid() ? visualRect(index) : QRect();
        // A host spans the viewport's full width at its row's height. When the selection has no
        // row any more, or the row has no visual rect, the host gets an empty geometry and covers
        // nothing.
        it.value()->setGeometry(rect.isValid() ? QRect(0, rect.y(), viewport()->width(), rect.height()) : QRect());
    }
}

void SidebarList::hoverRow(const QPoint& position)
{
    QWidget* host = nullptr;
    const SidebarModel* sidebar = sidebarModel();
    // Headers, empty space and rows without help all leave host null, which leaves any hovered
    // host below.
    if (const SidebarModel::Row* row = sidebar ? sidebar->row(indexAt(position)) : nullptr)
        host = rowHelpHost(row->selection);
    // Moving within the same row sends nothing; only a change of host sends Leave to the old host
    // and then Enter to the new one.
    if (host == m_hovered)
        return;
    leaveHoveredRow();
    if (!host)
        return;
    m_hovered = host;
    // The pointer is mapped into the host's coordinates, and the same point is passed as the
    // event's local and scene position.
    const QPointF local = host->mapFrom(viewport(), QPointF(position));
    QEnterEvent enter(local, local, host->mapToGlobal(local));
    QCoreApplication::sendEvent(host, &enter);
}

void SidebarList::leaveHoveredRow()
{
    if (!m_hovered)
        return;
    QWidget* host = m_hovered;
    // m_hovered is cleared before the event goes out, so code reached from the Leave handler
    // already sees no hovered host.
    m_hovered.clear();
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(host, &leave);
}
