#include "ui/panes/PaneSlot.h"

#include "app/AppState.h"
#include "app/Browsing.h"

#include <QVBoxLayout>

PaneSlot::PaneSlot(AppState& state, Pane pane, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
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
    connect(&m_state.browsing(), &Browsing::sidebarSelectionChanged, this, &PaneSlot::follow);
    follow();
}

void PaneSlot::follow()
{
    const bool wanted = m_state.browsing().sidebarSelection().kind() == m_pane.answers;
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
