/*
 * Paints a see-through overlay: an accent wash over its whole rectangle, then a rounded bubble
 * centred in it that holds a symbol and a fixed label. The bubble's size is worked out from the
 * label's measured width on each paint, so it follows the font and the translated text.
 */
#include "ui/shell/ImageDropHighlight.h"

#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

ImageDropHighlight::ImageDropHighlight(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ImageDropHighlight"));
    // Mouse events reach the widgets underneath as if the overlay were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setProperty(Symbols::kProperty, QStringLiteral("text.viewfinder"));
}

QString ImageDropHighlight::text() const
{
    return tr("Déposez l'image pour identifier la police");
}

void ImageDropHighlight::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor wash = Styles::accent(palette());
    wash.setAlphaF(kWashOpacity);
    painter.fillRect(rect(), wash);

    const QFont font = Styles::font(kTitle3, QFont::Medium);
    const QFontMetrics metrics(font);
    const QString label = text();
    const int textWidth = metrics.horizontalAdvance(label);
    const int contentHeight = std::max(metrics.height(), kSymbolSize);
    // Bubble width is the text plus symbol, gap and two paddings, and height is the taller of text
    // and symbol plus two paddings. For text 300 wide and 18 high that gives 300+20+8+44 = 372 by
    // 20+28 = 48.
    const QSize bubble(
        textWidth + kSymbolSize + kSymbolSpacing + 2 * kHorizontalPadding, contentHeight + 2 * kVerticalPadding);
    // Centred with fractional coordinates: in an 800 by 600 widget the 372 by 48 bubble starts at
    // (214, 276).
    const QRectF frame(QPointF((width() - bubble.width()) / 2.0, (height() - bubble.height()) / 2.0), bubble);

    QPainterPath shape;
    shape.addRoundedRect(frame, kCornerRadius, kCornerRadius);
    painter.fillPath(shape, Styles::material(palette()));
    painter.setPen(QPen(Styles::separator(palette()), 1));
    painter.drawPath(shape);

    // The symbol's top is half its size above the bubble's vertical centre.
    const QPointF symbolAt(frame.left() + kHorizontalPadding, frame.center().y() - kSymbolSize / 2.0);
    painter.drawPixmap(symbolAt,
        Symbols::pixmap(
            QStringLiteral("text.viewfinder"), kSymbolSize, Styles::primaryLabel(palette()), devicePixelRatioF()));
    painter.setFont(font);
    painter.setPen(Styles::primaryLabel(palette()));
    // The text rect starts after the symbol and gap and has one pixel more than the measured
    // advance.
    const QRectF textRect(symbolAt.x() + kSymbolSize + kSymbolSpacing, frame.top(), textWidth + 1, frame.height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, label);
}
