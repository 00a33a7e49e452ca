/*
 * Keeps the pane slots added to the browser's stack, one per sidebar kind, and finds the slot that
 * answers a selection by a linear search in the order the slots were added.
 */
#include "ui/panes/Panes.h"

#include <QStackedLayout>

Panes::Panes(Browsing& browsing, QStackedLayout& stack)
    : m_browsing(browsing)
    , m_stack(stack)
{
}

PaneSlot* Panes::add(PaneSlot::Pane pane)
{
    // One slot per kind: slot() stops at the first match, so a second slot of the same kind would
    // never answer.
    Q_ASSERT(!slot(pane.answers));
    auto* added = new PaneSlot(m_browsing, std::move(pane), m_stack.parentWidget());
    m_stack.addWidget(added);
    m_slots.append(added);
    return added;
}

PaneSlot* Panes::slotFor(const SidebarSelection& selection) const
{
    return slot(selection.kind());
}

PaneSlot* Panes::slot(SidebarSelection::Kind kind) const
{
    for (PaneSlot* candidate : m_slots) {
        if (candidate->answers() == kind)
            return candidate;
    }
    return nullptr;
}
