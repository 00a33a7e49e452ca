#include "ui/widgets/LayoutPause.h"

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
        if (layout)
            layout->setEnabled(true);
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
