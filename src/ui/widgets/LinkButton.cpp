/*
 * Paints a button as accent text with an optional leading symbol. sizeHint sizes the widget to
 * exactly the text plus the symbol. paintEvent draws both from the left edge. changeEvent redraws
 * the symbol when the palette changes and remeasures when the font changes.
 */
#include "ui/widgets/LinkButton.h"

#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <cmath>

LinkButton::LinkButton(const QString& text, const QString& symbol, qreal textSize, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
{
    setText(text);
    setFont(Styles::font(textSize));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Tab focus only, so a click does not take the focus from where it was.
    setFocusPolicy(Qt::TabFocus);
    drawSymbol();
}

QSize LinkButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    qreal width = metrics.horizontalAdvance(text());
    qreal height = metrics.height();
    if (!m_symbol.isEmpty()) {
        // A symbol adds its side and the gap: a text advance of 50.2 gives 65.2, rounded up to 66,
        // and the height is at least the symbol's 11.
        width += kSymbolSize + kSymbolSpacing;
        height = std::max<qreal>(height, kSymbolSize);
    }
    return { static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)) };
}

void LinkButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor colour = Styles::accent(palette());
    if (isDown())
        colour = colour.darker(130);
    if (!isEnabled())
        colour.setAlphaF(0.4);
    qreal x = 0;
    if (!m_symbol.isEmpty()) {
        const QPixmap symbol = icon().pixmap(QSize(kSymbolSize, kSymbolSize), devicePixelRatioF());
        // The symbol comes from the button's icon at kSymbolSize and is centred vertically; the
        // text then starts 15 pixels in.
        painter.drawPixmap(QPointF(0, (height() - kSymbolSize) / 2.0), symbol);
        x = kSymbolSize + kSymbolSpacing;
    }
    painter.setPen(colour);
    painter.drawText(
        QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void LinkButton::drawSymbol()
{
    if (!m_symbol.isEmpty())
        Symbols::setSymbol(this, m_symbol, kSymbolSize, Styles::accent(palette()));
}

void LinkButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        drawSymbol();
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}
