/*
 * Draws the toast as a rounded bubble holding a status symbol and wrapped text. setFeedback and
 * setNotice each store their value and call refresh. refresh picks the message through
 * currentMessage, sets the symbol and text, places both labels by hand inside bubbleSize, then
 * resizes and shows or hides the widget. paintEvent and sizeHint recompute bubbleSize from the
 * text label, so they match the last refresh. sizeHint adds the bottom margin below the painted
 * bubble.
 */
#include "ui/shell/ApplyToast.h"

#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr auto kOkSymbol = "checkmark.circle.fill";
constexpr auto kWarningSymbol = "exclamationmark.triangle.fill";

} // namespace

std::optional<ApplyToast::Message> ApplyToast::currentMessage(
    const std::optional<Feedback>& feedback, const std::optional<Notice>& notice)
{
    // While feedback is set, the notice is stored but not shown. Clearing the feedback brings the
    // notice back without setting it again.
    if (feedback)
        return Message { feedback->message, feedback->applied };
    if (notice)
        return Message { notice->text, !notice->isError };
    return std::nullopt;
}

ApplyToast::ApplyToast(QWidget* parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("ApplyToast"));
    // Only the painted bubble and its shadow are drawn, so the bottom-margin strip stays
    // see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    m_icon->setFixedSize(kIconSize, kIconSize);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_text->setFont(Styles::font(Styles::kCallout));

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, qRound(0.18 * 255)));
    shadow->setBlurRadius(14);
    shadow->setOffset(0, 5);
    setGraphicsEffect(shadow);

    refresh();
}

void ApplyToast::setFeedback(const std::optional<Feedback>& feedback)
{
    m_feedback = feedback;
    refresh();
}

void ApplyToast::setNotice(const std::optional<Notice>& notice)
{
    m_notice = notice;
    refresh();
}

QString ApplyToast::text() const
{
    return m_message ? m_message->text : QString();
}

bool ApplyToast::isOk() const
{
    return m_message && m_message->ok;
}

QString ApplyToast::symbol() const
{
    return m_icon->property(Symbols::kProperty).toString();
}

QSize ApplyToast::bubbleSize() const
{
    // The text keeps its natural width up to the toast's maximum, then wraps and grows downward.
    const int maxTextWidth = kMaxWidth - 2 * kHorizontalInset - kIconSize - kIconSpacing;
    const QFontMetrics metrics(m_text->font());
    const QString text = m_text->text();
    // The tall rectangle only bounds the wrap so that no line is cut. Empty text is measured as
    // one space, which gives one line's height; its width is zeroed below.
    const QRect bounds = metrics.boundingRect(QRect(0, 0, maxTextWidth, 100000), Qt::AlignLeft | Qt::TextWordWrap,
        text.isEmpty() ? QStringLiteral(" ") : text);
    const int textWidth = std::min(maxTextWidth, text.isEmpty() ? 0 : bounds.width());
    // The content is never shorter than the icon, so the bubble is at least 2 × 11 + 15 = 37
    // pixels tall.
    const int contentHeight = std::max(kIconSize, bounds.height());
    // Example: text 200 pixels wide gives a width of 32 + 15 + 9 + 200 = 256.
    return { 2 * kHorizontalInset + kIconSize + kIconSpacing + textWidth, 2 * kVerticalInset + contentHeight };
}

QSize ApplyToast::sizeHint() const
{
    // A zero hint while nothing shows, so layouts and placeOverlays give it no space.
    if (!m_message)
        return { 0, 0 };
    const QSize bubble = bubbleSize();
    return { bubble.width(), bubble.height() + kBottomMargin };
}

void ApplyToast::refresh()
{
    m_message = currentMessage(m_feedback, m_notice);
    if (!m_message) {
        // Clearing the property makes symbol() return empty while the toast is hidden.
        m_icon->setProperty(Symbols::kProperty, QString());
        m_text->clear();
        hide();
        updateGeometry();
        return;
    }
    if (m_message->ok)
        Symbols::setSymbol(m_icon, QLatin1String(kOkSymbol), kIconSize, Styles::green());
    else
        Symbols::setSymbol(m_icon, QLatin1String(kWarningSymbol), kIconSize, Styles::orange());
    m_text->setText(m_message->text);

    const QSize bubble = bubbleSize();
    // The icon is centred vertically in the bubble, and the text starts at x = 16 + 15 + 9 = 40.
    m_icon->move(kHorizontalInset, (bubble.height() - kIconSize) / 2);
    const int textX = kHorizontalInset + kIconSize + kIconSpacing;
    m_text->setGeometry(
        textX, kVerticalInset, bubble.width() - textX - kHorizontalInset, bubble.height() - 2 * kVerticalInset);
    // The widget is sized by sizeHint, 22 pixels taller than the bubble; paintEvent leaves that
    // lower strip empty.
    resize(sizeHint());
    updateGeometry();
    show();
    update();
}

void ApplyToast::paintEvent(QPaintEvent*)
{
    if (!m_message)
        return;
    const QSize bubble = bubbleSize();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset puts the 1-pixel border on pixel centres, so the stroke stays inside
    // the widget.
    path.addRoundedRect(QRectF(0.5, 0.5, bubble.width() - 1.0, bubble.height() - 1.0), kCornerRadius, kCornerRadius);
    painter.fillPath(path, Styles::material(palette()));
    painter.setPen(QPen(Styles::separator(palette()), 1.0));
    painter.drawPath(path);
}
