/*
 * Builds a three-column horizontal splitter whose outer columns are empty slots with fixed width
 * bounds. Views are added into the slots later, and the inspector slot is hidden or shown as a
 * whole.
 */
#include "ui/shell/RootView.h"

#include "app/AppState.h"
#include "ui/shell/DetailArea.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Each slot gets a zero-margin vertical layout, so setSidebar and setInspector can add their view
// to layout() directly.
QWidget* columnSlot(const QString& name, int minimumWidth, int maximumWidth, QWidget* parent)
{
    auto* slot = new QWidget(parent);
    slot->setObjectName(name);
    slot->setMinimumWidth(minimumWidth);
    slot->setMaximumWidth(maximumWidth);
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return slot;
}

} // namespace

RootView::RootView(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_splitter(new QSplitter(Qt::Horizontal, this))
    , m_sidebarSlot(columnSlot(QStringLiteral("SidebarSlot"), kSidebarMinimumWidth, kSidebarMaximumWidth, this))
    , m_detail(new DetailArea(state.library(), state.notices(), state.prompts(), this))
    , m_inspectorSlot(columnSlot(QStringLiteral("InspectorSlot"), kInspectorMinimumWidth, kInspectorMaximumWidth, this))
{
    setObjectName(QStringLiteral("RootView"));
    // Together with the slots' minimum widths, this keeps a dragged handle from squeezing a column
    // away.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(1);
    m_splitter->addWidget(m_sidebarSlot);
    m_splitter->addWidget(m_detail);
    m_splitter->addWidget(m_inspectorSlot);
    m_splitter->setStretchFactor(0, 0);
    // Only the detail column stretches, so window resizes change its width while the side columns
    // keep theirs.
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setStretchFactor(2, 0);
    m_splitter->setSizes({ kSidebarIdealWidth, 1, kInspectorIdealWidth });
    // A hairline between the columns, in a palette colour so it follows light and dark.
    for (int i = 1; i < m_splitter->count(); ++i) {
        QSplitterHandle* handle = m_splitter->handle(i);
        handle->setAutoFillBackground(true);
        handle->setBackgroundRole(QPalette::Dark);
    }

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
}

void RootView::setSidebar(QWidget* sidebar)
{
    // Each call appends to the slot's layout; a second view would stack under the first.
    m_sidebarSlot->layout()->addWidget(sidebar);
}

void RootView::setInspector(QWidget* inspector)
{
    m_inspectorSlot->layout()->addWidget(inspector);
}

void RootView::setShowInspector(bool show)
{
    // Repeating the current value emits nothing.
    if (show == m_showInspector)
        return;
    m_showInspector = show;
    m_inspectorSlot->setVisible(show);
    emit showInspectorChanged(show);
}
