/*
 * Paints a one-pixel-high divider that stretches across its parent, filled with the separator
 * colour for the widget's palette.
 */
#include "ui/panes/PaneDivider.h"

#include "ui/widgets/Styles.h"

#include <QPainter>

PaneDivider::PaneDivider(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PaneDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Styles::separator(palette()));
}
