#pragma once

#include <QRect>

#include <memory>

class QContextMenuEvent;
class QMenu;
class QMouseEvent;

// A click on a card or a row: the left button pressed and released within the same area (the whole item,
// or a part of it). Both events are accepted, so they do not reach the list behind the item.
class ItemClick {
public:
    void press(QMouseEvent* event, const QRect& area);
    // Whether the release ends a click.
    bool release(QMouseEvent* event, const QRect& area);
    void reset() { m_pressed = false; }

    // A right click opens the item's menu where it happened, unless the menu is empty.
    static void openMenu(QContextMenuEvent* event, const std::unique_ptr<QMenu>& menu);

private:
    bool m_pressed = false;
};
