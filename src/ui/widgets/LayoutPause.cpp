#include "ui/widgets/LayoutPause.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QWidget>

namespace {

// The widgets within `depth` levels under a widget: deeper ones hold a few items each, whose layout is
// cheap, and walking every object of a large column would cost more than it saves.
void collect(const QWidget* widget, int depth, QList<QLayout*>& layouts)
{
    if (depth <= 0)
        return;
    for (QObject* child : widget->children()) {
        if (!child->isWidgetType())
            continue;
        auto* inner = static_cast<QWidget*>(child);
        if (inner->isWindow())
            continue;
        if (QLayout* layout = inner->layout())
            layouts.append(layout);
        collect(inner, depth - 1, layouts);
    }
}

} // namespace

LayoutPause::LayoutPause(QWidget* widget, int depth)
{
    QList<QLayout*> inside;
    collect(widget, depth, inside);
    for (QLayout* layout : std::as_const(inside))
        pause(layout);
    for (QWidget* above = widget; above; above = above->isWindow() ? nullptr : above->parentWidget())
        pause(above->layout());
}

LayoutPause::~LayoutPause()
{
    for (const QPointer<QLayout>& layout : std::as_const(m_paused)) {
        if (!layout)
            continue;
        layout->setEnabled(true);
        // A layout invalidated during the pause may have no request of its own coming: Qt posts one only
        // for a layout laid out since its last change, and a widget shown meanwhile (a row hidden for the
        // last family, shown for this one) asked its layout to lay out while it could not. One request per
        // widget (Qt merges them), and a layout that is up to date answers it at no cost.
        if (QWidget* widget = layout->parentWidget())
            QCoreApplication::postEvent(widget, new QEvent(QEvent::LayoutRequest));
    }
}

void LayoutPause::pause(QLayout* layout)
{
    // Paused once: an inner pause leaves the layouts an outer one holds to that one.
    if (!layout || !layout->isEnabled())
        return;
    layout->setEnabled(false);
    m_paused.append(QPointer<QLayout>(layout));
}
