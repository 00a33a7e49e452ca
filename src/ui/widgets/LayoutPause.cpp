#include "ui/widgets/LayoutPause.h"

#include <QLayout>
#include <QWidget>

LayoutPause::LayoutPause(QWidget* widget)
{
    const QList<QLayout*> inside = widget->findChildren<QLayout*>();
    for (auto it = inside.crbegin(); it != inside.crend(); ++it)
        pause(*it);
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
