/*
 * Paints an antialiased rounded rectangle over the widget's whole rect in one colour, and children
 * draw on top of it.
 */
#include "ui/widgets/FilledBox.h"

#include <QPainter>
#include <QPainterPath>

FilledBox::FilledBox(const QColor& fill, qreal radius, QWidget* parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_radius(radius)
{
}

void FilledBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(path, m_fill);
}
