/*
 * Builds and paints a fixed-size coloured badge. textKey and color map a family trait to its text
 * and hue, and create combines them, adding hover help for the licence kind only. sizeHint and
 * paintEvent both work from the text's metrics and the padding constants.
 */
#include "ui/widgets/Badge.h"

#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/Styles.h"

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

TextKey Badge::textKey(FamilyBadges::Kind kind)
{
    using Kind = FamilyBadges::Kind;
    switch (kind) {
    case Kind::adobeFonts:
        return { "Badge", QT_TRANSLATE_NOOP("Badge", "Adobe Fonts") };
    case Kind::googleFonts:
        return { "Badge", QT_TRANSLATE_NOOP("Badge", "Google Fonts") };
    case Kind::variable:
        return { "Badge", QT_TRANSLATE_NOOP("Badge", "Variable") };
    case Kind::color:
        return { "Badge", QT_TRANSLATE_NOOP("Badge", "Couleur") };
    case Kind::mono:
        return { "Badge", QT_TRANSLATE_NOOP("Badge", "Mono") };
    case Kind::license:
        return { "Badge", QT_TRANSLATE_NOOP("Badge", "Licence") };
    }
    // Reached only for a value outside the listed kinds, and returns an empty key.
    return {};
}

QColor Badge::color(FamilyBadges::Kind kind)
{
    using Kind = FamilyBadges::Kind;
    switch (kind) {
    case Kind::adobeFonts:
        return Styles::red();
    case Kind::googleFonts:
        return Styles::blue();
    case Kind::variable:
        return Styles::purple();
    case Kind::color:
        return Styles::pink();
    case Kind::mono:
        return Styles::teal();
    case Kind::license:
        return Styles::orange();
    }
    // Likewise, an unlisted kind gives an invalid QColor.
    return {};
}

Badge* Badge::create(FamilyBadges::Kind kind, QWidget* parent)
{
    auto* badge = new Badge(textKey(kind), color(kind), parent);
    // Only the licence badge carries hover help; the others are bare.
    if (kind == FamilyBadges::Kind::license)
        HoverHelp::attach(badge, { "Badge", QT_TRANSLATE_NOOP("Badge", "Licence restrictive") },
            { "Badge",
                QT_TRANSLATE_NOOP("Badge", "Intégration interdite par la licence : attention en usage commercial.") });
    return badge;
}

QSize Badge::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Padding goes on both sides and the result is rounded up: text 30.2 wide gives 30.2 + 10 =
    // 40.2, so 41.
    return { static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 2 * kHorizontalPadding)),
        static_cast<int>(std::ceil(metrics.height() + 2 * kVerticalPadding)) };
}

void Badge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_color;
    // The fill is drawn at 14% of the colour's alpha, and the text in the full colour.
    fill.setAlphaF(m_color.alphaF() * kFillOpacity);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(path, fill);
    painter.setPen(m_color);
    // The text is centred in the whole rect, so a widget larger than its hint still centres it.
    painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
}
