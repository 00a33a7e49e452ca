/*
 * Paints a tool button whose symbol is drawn in the palette's primary label colour. While lit, the
 * button sits on a translucent accent-coloured rounded rectangle. The symbol is drawn again at
 * construction and on every palette change, so it follows a change of theme.
 */
#include "ui/browser/FilterChip.h"

#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QEvent>
#include <QPainter>

FilterChip::FilterChip(const QString& symbol, QWidget* parent)
    : QToolButton(parent)
    , m_symbol(symbol)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    setFont(Styles::font(Styles::kCaption));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    drawSymbol();
}

void FilterChip::setLit(bool lit)
{
    // Setting an unchanged value returns early, so it triggers no repaint.
    if (lit == m_lit)
        return;
    m_lit = lit;
    update();
}

void FilterChip::setLabel(const QString& label)
{
    setText(label);
    // An empty label switches back to icon only, so the chip shows its symbol alone.
    setToolButtonStyle(label.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

void FilterChip::paintEvent(QPaintEvent* event)
{
    // The lit fill is painted before the base class paints, so the button's own text and icon land
    // on top of it.
    if (m_lit) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill = Styles::accent(palette());
        fill.setAlphaF(kLitOpacity);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    }
    QToolButton::paintEvent(event);
}

void FilterChip::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        drawSymbol();
}

void FilterChip::drawSymbol()
{
    Symbols::setSymbol(this, m_symbol, kSymbolSize, Styles::primaryLabel(palette()));
}
