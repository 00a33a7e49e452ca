#include "interaction/ArrowKeyWindowTracker.h"

#include "interaction/ArrowKeyRouter.h"

#include <QEvent>

ArrowKeyWindowTracker::ArrowKeyWindowTracker(QWidget* parent, ArrowKeyRouter* router)
    : QWidget(parent)
    , m_router(router ? *router : ArrowKeyRouter::shared())
{
    setObjectName(QStringLiteral("ArrowKeyWindowTracker"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(0, 0);
    registerWindow();
}

bool ArrowKeyWindowTracker::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        registerWindow();
    return QWidget::event(event);
}

void ArrowKeyWindowTracker::registerWindow()
{
    // A tracker with no parent is its own top-level widget, not a window anyone looks at.
    if (parentWidget())
        m_router.registerWindow(window());
}
