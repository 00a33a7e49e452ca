#include "ui/widgets/ProminentButton.h"

#include "ui/widgets/Styles.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <cmath>

ProminentButton::ProminentButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(text);
    setFont(Styles::font(kTextSize, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
}

QSize ProminentButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return { static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 2 * kHorizontalPadding, kHeight };
}

void ProminentButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Styles::accent(palette());
    if (isDown())
        fill = fill.darker(120);
    QColor text = Qt::white;
    if (!isEnabled()) {
        fill.setAlphaF(0.45);
        text.setAlphaF(0.7);
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(shape, fill);
    painter.setPen(text);
    painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, this->text());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
