/*
 * Draws a language label as a fixed-size chip with rounded corners. sizeHint measures the text
 * plus its padding. paintEvent fills a faint rounded rectangle and draws the label left-aligned
 * inside the padding. setLanguage reuses a chip for another language and only relays it out when
 * the label text changes.
 */
#include "ui/inspector/LanguageChip.h"

#include "ui/widgets/Styles.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

LanguageChip::LanguageChip(const QString& languageId, const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_id(languageId)
    , m_text(text)
{
    setFont(Styles::font(kFontSize));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LanguageChip::setLanguage(const QString& languageId, const QString& text)
{
    // The id is stored even when the text is unchanged, because nothing drawn depends on it.
    m_id = languageId;
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

QSize LanguageChip::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return { static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text) + 2 * kPaddingH)),
        static_cast<int>(std::ceil(metrics.height() + 2 * kPaddingV)) };
}

void LanguageChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Styles::quaternaryFill(palette());
    // Scales the style's own alpha, so a fill at 0.2 alpha ends at 0.12.
    fill.setAlphaF(fill.alphaF() * kFillOpacity);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(shape, fill);
    painter.setPen(Styles::primaryLabel(palette()));
    painter.drawText(QRectF(rect()).adjusted(kPaddingH, kPaddingV, -kPaddingH, -kPaddingV),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}
