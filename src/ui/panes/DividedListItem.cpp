/*
 * Hosts a row and draws a one-pixel divider along its bottom, starting kDividerInset from the
 * left; the row is sized to leave that line free.
 */
#include "ui/panes/DividedListItem.h"

#include "ui/widgets/Styles.h"

#include <QPainter>

#include <algorithm>

DividedListItem::DividedListItem(QWidget* row, const QString& objectName, QWidget* parent)
    : QWidget(parent)
    , m_row(row)
{
    setObjectName(objectName);
    row->setParent(this);
}

void DividedListItem::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_row->setGeometry(0, 0, width(), std::max(0, height() - 1));
}

void DividedListItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(kDividerInset, height() - 1, width() - kDividerInset, 1), Styles::separator(palette()));
}
