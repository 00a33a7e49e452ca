/*
 * Paints a fixed 26 by 15 checkable button as a switch: a rounded track, accent when checked, and
 * a white knob on the side that matches the state.
 */
#include "ui/widgets/MiniSwitch.h"

#include "ui/widgets/Styles.h"

#include <QPainter>

MiniSwitch::MiniSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kWidth, kHeight);
}

void MiniSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    QColor fill = isChecked() ? Styles::accent(palette()) : Styles::separator(palette()).darker(110);
    if (!isChecked())
        fill.setAlphaF(0.25);
    if (!isEnabled())
        fill.setAlphaF(fill.alphaF() * 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);

    const qreal knob = track.height() - 3;
    // The knob sits 1.5 in from the track's ends: with the track from 0.5 to 25.5 and an 11 knob,
    // it is at x 13 when checked and x 2 when not.
    const qreal x = isChecked() ? track.right() - 1.5 - knob : track.left() + 1.5;
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.drawEllipse(QRectF(x, track.top() + 1.5, knob, knob));
}
