#include "ui/widgets/ElidedLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget* parent)
    : QLabel(parent)
    , m_mode(mode)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// QLabel's size of a one-line text is its laid-out line, rounded up: the advances of the text and the
// font's ascent plus descent, when every character is in the font itself (a fallback font may make the
// line taller) and nothing breaks, expands or drops at the end of the line.
std::optional<QSize> ElidedLabel::lineSize() const
{
    const QString shown = text();
    // A line placed from the right may start between pixels, and its rectangle then takes one more.
    const bool fromLeft = !(alignment() & (Qt::AlignRight | Qt::AlignTrailing | Qt::AlignHCenter | Qt::AlignJustify))
        && !shown.isRightToLeft();
    if (shown.isEmpty() || shown.back().isSpace() || !fromLeft || frameWidth() != 0 || indent() > 0
        || minimumWidth() > 0 || wordWrap())
        return std::nullopt;
    const QFontMetricsF metrics(font());
    for (const char32_t character : shown.toUcs4()) {
        if (character < 0x20 || character == 0x2028 || character == 0x2029 || character == 0x7f
            || !metrics.inFontUcs4(character))
            return std::nullopt;
    }
    const QMargins margins = contentsMargins();
    const int extra = 2 * margin();
    const QSize line(
        static_cast<int>(std::ceil(metrics.horizontalAdvance(shown))), static_cast<int>(std::ceil(metrics.height())));
    return (line + QSize(extra + margins.left() + margins.right(), extra + margins.top() + margins.bottom()))
        .expandedTo(minimumSize());
}

QSize ElidedLabel::sizeHint() const
{
    if (!m_hint || m_hintText != text()) {
        m_hintText = text();
        m_hint = lineSize();
        if (!m_hint)
            m_hint = QLabel::sizeHint();
    }
    return *m_hint;
}

QSize ElidedLabel::minimumSizeHint() const
{
    return { 0, sizeHint().height() };
}

const QString& ElidedLabel::shownText(int width)
{
    if (m_shownFor != text()) {
        m_shownFor = text();
        m_shown.clear();
    }
    return m_shown.at(width, [this](int available) { return fontMetrics().elidedText(text(), m_mode, available); });
}

void ElidedLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::ContentsRectChange)
        m_hint.reset();
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_shown.clear();
    QLabel::changeEvent(event);
}

bool ElidedLabel::event(QEvent* event)
{
    if (event->type() == QEvent::Polish || event->type() == QEvent::ContentsRectChange)
        m_hint.reset();
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText(contentsRect().width()));
}
