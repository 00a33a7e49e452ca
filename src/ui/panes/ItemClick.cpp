/*
 * Decides whether a press and release on an item form a click, both checked against an area, and
 * opens an item's context menu at the pointer.
 */
#include "ui/panes/ItemClick.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

void ItemClick::press(QMouseEvent* event, const QRect& area)
{
    m_pressed = event->button() == Qt::LeftButton && area.contains(event->position().toPoint());
    event->accept();
}

bool ItemClick::release(QMouseEvent* event, const QRect& area)
{
    event->accept();
    // Pressing inside and releasing outside gives no click, and neither does a right release;
    // m_pressed is cleared either way, so a later stray release cannot count.
    const bool click = m_pressed && event->button() == Qt::LeftButton && area.contains(event->position().toPoint());
    m_pressed = false;
    return click;
}

void ItemClick::openMenu(QContextMenuEvent* event, const std::unique_ptr<QMenu>& menu)
{
    event->accept();
    if (!menu->actions().isEmpty())
        menu->exec(event->globalPos());
}
