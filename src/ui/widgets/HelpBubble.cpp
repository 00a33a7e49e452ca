/*
 * Lays out a wrapped title and an optional detail label in a padded column, and paints a framed
 * rounded background behind them. setContent fills the labels, hides an empty detail and resizes
 * the window to fittingSize. fittingSize measures the wrapped text itself rather than asking the
 * layout.
 */
#include "ui/widgets/HelpBubble.h"

#include "ui/widgets/Styles.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QSize textSize(const QLabel* label)
{
    if (label->text().isEmpty())
        return {};
    // The box is taller than any bubble text, so only kMaxTextWidth limits the wrapping and the
    // result is the text's full wrapped height.
    const QRect bounds = label->fontMetrics().boundingRect(
        QRect(0, 0, HelpBubble::kMaxTextWidth, 100000), Qt::AlignLeft | Qt::TextWordWrap, label->text());
    return bounds.size();
}

} // namespace

HelpBubble::HelpBubble(QWidget* parent)
    : QWidget(parent,
        Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus
            | Qt::NoDropShadowWindowHint)
    , m_title(new QLabel(this))
    , m_detail(new QLabel(this))
{
    setObjectName(QStringLiteral("HelpBubble"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Lets the corners outside the rounded path stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);

    for (QLabel* label : { m_title, m_detail }) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    m_title->setFont(Styles::font(12, QFont::DemiBold));
    m_detail->setFont(Styles::font(11));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kHorizontalPadding, kVerticalPadding, kHorizontalPadding, kVerticalPadding);
    layout->setSpacing(kSpacing);
    layout->addWidget(m_title);
    layout->addWidget(m_detail);
}

void HelpBubble::setContent(const QString& title, const QString& detail)
{
    m_title->setText(title);
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
    // Applied again on every call, so the detail follows the palette the panel sets before each
    // show.
    Styles::setTextColour(m_detail, Styles::secondaryLabel(palette()));
    resize(fittingSize());
}

QString HelpBubble::title() const
{
    return m_title->text();
}

QString HelpBubble::detail() const
{
    return m_detail->text();
}

QSize HelpBubble::fittingSize() const
{
    const QSize title = textSize(m_title);
    const bool hasDetail = !m_detail->text().isEmpty();
    const QSize detail = hasDetail ? textSize(m_detail) : QSize();
    // For example, a title of 150×16 and a detail of 280×42 give a width of 280 and a height of 16
    // + 3 + 42 = 61, which becomes 298×73 with padding.
    const int width = std::min(kMaxTextWidth, std::max(title.width(), detail.width()));
    const int height = title.height() + (hasDetail ? kSpacing + detail.height() : 0);
    return { width + 2 * kHorizontalPadding, height + 2 * kVerticalPadding };
}

void HelpBubble::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel border stroke on pixel centres inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(frame, kCornerRadius, kCornerRadius);
    painter.fillPath(path, Styles::material(palette()));
    painter.setPen(QPen(Styles::separator(palette()), 1.0));
    painter.drawPath(path);
}
