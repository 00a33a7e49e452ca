#pragma once

#include "app/SidebarSelection.h"
#include "ui/panes/PaneSlot.h"

#include <QList>

class Browsing;
class QStackedLayout;

// The side panes of a browser, each in its slot on the browser's stack beside the library: the one way a
// pane plugs into the browser, which names none of them. The shell lists them where it puts the browser
// together.
class Panes final {
public:
    // The slots become children of the stack's widget; they follow the browsing's sidebar selection.
    Panes(Browsing& browsing, QStackedLayout& stack);

    PaneSlot* add(PaneSlot::Pane pane);
    // The slot of the pane that answers the selection; none when the library answers it.
    PaneSlot* slotFor(const SidebarSelection& selection) const;
    PaneSlot* slot(SidebarSelection::Kind kind) const;

private:
    Browsing& m_browsing;
    QStackedLayout& m_stack;
    QList<PaneSlot*> m_slots;
};
