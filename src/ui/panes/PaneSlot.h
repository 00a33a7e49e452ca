#pragma once

#include "app/SidebarSelection.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class Browsing;

// The place of one side pane in the browser, named after the pane: the browser shows it in the
// library's place while the sidebar selects the item the pane answers. A pane kept for the browser's life
// is built with its slot. Any other is built when the sidebar arrives at its item and dropped when it
// leaves, so the pane's own choices (its search, its menus) start over at each visit; the dropped pane is
// hidden at once and deleted on the next turn of the event loop, since the change of selection may come
// from a control of the pane itself (a card's "Voir").
class PaneSlot final : public QWidget {
    Q_OBJECT

public:
    enum class Lifetime { perVisit, kept };
    using Build = std::function<QWidget*(QWidget* parent)>;

    // What a pane brings to the browser.
    struct Pane {
        SidebarSelection::Kind answers;
        QString name; // the slot's object name
        Lifetime lifetime = Lifetime::perVisit;
        Build build;
    };

    // A slot built for each visit follows the browsing's sidebar selection.
    PaneSlot(Browsing& browsing, Pane pane, QWidget* parent);

    SidebarSelection::Kind answers() const { return m_pane.answers; }
    // The pane's widget now; none between two visits of a pane built for each.
    QWidget* paneWidget() const { return m_widget; }

private:
    void follow();
    void build();

    Browsing& m_browsing;
    Pane m_pane;
    QPointer<QWidget> m_widget;
};
