#pragma once

#include "ui/panes/ItemClick.h"

#include <QWidget>

#include <memory>

class QMenu;

// A card or row of a family pane that a click anywhere on it acts on, and whose right click opens its
// menu.
class ClickableItem : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    // The secondary click's menu, built for the item as it is now.
    virtual std::unique_ptr<QMenu> makeContextMenu(QWidget* parent = nullptr) = 0;

protected:
    // What a click does.
    virtual void clicked() = 0;
    // Forgets a press: the item is being given other content.
    void resetClick() { m_click.reset(); }

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ItemClick m_click;
};
