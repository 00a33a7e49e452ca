/*
 * Routes the item's mouse events through ItemClick, calls clicked when it accepts a release, and
 * opens the menu built for this item.
 */
#include "ui/panes/ClickableItem.h"

#include <QMenu>

void ClickableItem::mousePressEvent(QMouseEvent* event)
{
    m_click.press(event, rect());
}

void ClickableItem::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_click.release(event, rect()))
        clicked();
}

void ClickableItem::contextMenuEvent(QContextMenuEvent* event)
{
    ItemClick::openMenu(event, makeContextMenu(this));
}
