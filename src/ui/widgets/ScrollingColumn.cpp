/*
 * Helps with the scrolling column: it sets a scroll area up as one, makes a wrapping label for it,
 * finds the one a widget sits in, and passes a wheel turn on to it.
 */
#include "ui/widgets/ScrollingColumn.h"
#include "ui/widgets/WrappedLabel.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QLabel>
#include <QScrollArea>
#include <QWheelEvent>

namespace ScrollingColumn {

void setUp(QScrollArea* area)
{
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QLabel* wrappedLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new WrappedLabel(parent);
    label->setFont(font);
    label->setText(text);
    return label;
}

QAbstractScrollArea* enclosing(const QWidget* widget)
{
    // Starts at the parent, so a scroll area is not its own enclosing column; stops at the
    // window's edge.
    for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(parent))
            return area;
        if (parent->isWindow())
            break;
    }
    return nullptr;
}

bool forwardWheel(const QWidget* widget, QWheelEvent* event)
{
    QAbstractScrollArea* column = enclosing(widget);
    if (!column)
        return false;
    QWidget* viewport = column->viewport();
    // Builds a new event with the position mapped into the viewport, since a sent event goes
    // straight to its receiver with the coordinates it carries.
    QWheelEvent scroll(viewport->mapFromGlobal(event->globalPosition()), event->globalPosition(), event->pixelDelta(),
        event->angleDelta(), event->buttons(), event->modifiers(), event->phase(), event->inverted(), event->source(),
        event->pointingDevice());
    QCoreApplication::sendEvent(viewport, &scroll);
    event->accept();
    return true;
}

} // namespace ScrollingColumn
