#include "ui/widgets/LinkButton.h"

#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QEvent>

LinkButton::LinkButton(const QString& text, const QString& symbol, qreal textSize, QWidget* parent)
    : QToolButton(parent)
    , m_symbol(symbol)
{
    setText(text);
    setFont(Styles::font(textSize));
    setAutoRaise(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setToolButtonStyle(symbol.isEmpty() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    // Flush with the text around it: a link has no frame or padding of its own.
    setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; }"));
    drawColours();
}

void LinkButton::drawColours()
{
    const QColor accent = Styles::accent(palette());
    QPalette colours = palette();
    colours.setColor(QPalette::ButtonText, accent);
    colours.setColor(QPalette::WindowText, accent);
    setPalette(colours);
    if (!m_symbol.isEmpty())
        Symbols::setSymbol(this, m_symbol, kSymbolSize, accent);
}

void LinkButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    // Setting its own colours sends the button a palette change too: that one needs nothing more.
    if (event->type() == QEvent::PaletteChange && !m_drawing) {
        m_drawing = true;
        drawColours();
        m_drawing = false;
    }
}
