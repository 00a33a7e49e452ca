/*
 * Hosts one side pane in a zero-margin layout. A kept pane is built once; any other is built or
 * dropped as the sidebar selection reaches or leaves the pane's kind.
 */
#include "ui/panes/PaneSlot.h"

#include "app/Browsing.h"

#include <QVBoxLayout>

PaneSlot::PaneSlot(Browsing& browsing, Pane pane, QWidget* parent)
    : QWidget(parent)
    , m_browsing(browsing)
    , m_pane(std::move(pane))
{
    setObjectName(m_pane.name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_pane.lifetime == Lifetime::kept) {
        build();
        return;
    }
    connect(&m_browsing, &Browsing::sidebarSelectionChanged, this, &PaneSlot::follow);
    follow();
}

void PaneSlot::follow()
{
    // Nothing happens when the state already matches, so repeated selection signals neither
    // rebuild nor drop the pane.
    const bool wanted = m_browsing.sidebarSelection().kind() == m_pane.answers;
    if (wanted && !m_widget) {
        build();
    } else if (!wanted && m_widget) {
        QWidget* pane = m_widget;
        m_widget = nullptr;
        layout()->removeWidget(pane);
        pane->hide();
        pane->deleteLater();
    }
}

void PaneSlot::build()
{
    m_widget = m_pane.build(this);
    layout()->addWidget(m_widget);
    m_widget->show();
}
