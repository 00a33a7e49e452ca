/*
 * Paints a push button as a filled rounded rectangle with centred text and an optional symbol; the
 * size enum picks height, padding and text size. The static fill and textColour are public and
 * give the colours paintEvent uses, usable without a button. sizeHint adds the same symbol side
 * and spacing that paintEvent lays out, so the two must change together.
 */
#include "ui/widgets/ProminentButton.h"

#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <cmath>

namespace {

int heightOf(ProminentButton::Size size)
{
    return size == ProminentButton::Size::small ? ProminentButton::kSmallHeight : ProminentButton::kRegularHeight;
}

int paddingOf(ProminentButton::Size size)
{
    return size == ProminentButton::Size::small ? ProminentButton::kSmallPadding : ProminentButton::kRegularPadding;
}

} // namespace

// A size left out means small.
ProminentButton::ProminentButton(const QString& text, QWidget* parent)
    : ProminentButton(text, Size::small, parent)
{
}

ProminentButton::ProminentButton(const QString& text, Size size, QWidget* parent)
    : QPushButton(text, parent)
    , m_size(size)
{
    setFont(Styles::font(size == Size::small ? kSmallTextSize : kRegularTextSize, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Not auto-default, so taking the focus in a dialog does not make it the button that Return
    // presses.
    setAutoDefault(false);
    setFlat(true);
}

void ProminentButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    setProperty(Symbols::kProperty, symbol);
    // The width depends on whether a symbol is set, so the layout is told to ask for the size
    // again.
    updateGeometry();
    update();
}

int ProminentButton::symbolSide() const
{
    // About 1.1 times the font's pixel size: 11 px text gives a 12 px symbol; 0 with no symbol.
    return m_symbol.isEmpty() ? 0 : static_cast<int>(std::round(font().pixelSize() * 1.1));
}

QColor ProminentButton::fill(const QPalette& palette, bool enabled)
{
    // The accent of the active group: a disabled group's highlight is not the accent in every palette.
    return enabled ? palette.color(QPalette::Active, QPalette::Highlight) : Styles::quaternaryFill(palette);
}

QColor ProminentButton::textColour(const QPalette& palette, bool enabled)
{
    return enabled ? QColor(Qt::white) : palette.color(QPalette::Disabled, QPalette::ButtonText);
}

QSize ProminentButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Text advance rounded up, plus padding on each side: a small button with text 40.3 wide is 61
    // wide, 78 with a 12 px symbol and its 5 px gap, and 20 high.
    int width = static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 2 * paddingOf(m_size);
    if (symbolSide() > 0)
        width += symbolSide() + kIconSpacing;
    return { width, heightOf(m_size) };
}

void ProminentButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    QColor background = fill(palette(), enabled);
    if (enabled && isDown())
        background = background.darker(120);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(shape, background);

    const QColor foreground = textColour(palette(), enabled);
    const QFontMetricsF metrics(font());
    const qreal textWidth = metrics.horizontalAdvance(text());
    const int side = symbolSide();
    // Symbol, gap and text are centred together as one block.
    qreal x = (width() - (textWidth + (side > 0 ? side + kIconSpacing : 0))) / 2;
    if (side > 0) {
        const QPixmap symbol = Symbols::pixmap(m_symbol, side, foreground, devicePixelRatioF());
        painter.drawPixmap(QPointF(std::round(x), (height() - side) / 2), symbol);
        x += side + kIconSpacing;
    }
    painter.setPen(foreground);
    painter.drawText(
        QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
