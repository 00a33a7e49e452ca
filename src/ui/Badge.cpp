/*
 * A small fixed-size pill label. Its size hint is the text's advance and line height plus padding
 * on each side, and it paints a rounded rectangle in its colour at reduced opacity with the text
 * centred on top in the full colour.
 */
#include "ui/Badge.h"

#include "ui/Styles.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

Badge::Badge(const TextKey& text, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_key(text)
    , m_color(color)
{
    setFont(Styles::font(kFontSize, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Badge::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return { static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 2 * kHorizontalPadding)),
        static_cast<int>(std::ceil(metrics.height() + 2 * kVerticalPadding)) };
}

void Badge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_color;
    // This scales the colour's own alpha instead of replacing it, so an already translucent colour
    // gets fainter still.
    fill.setAlphaF(m_color.alphaF() * kFillOpacity);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(path, fill);
    painter.setPen(m_color);
    painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
}
