#include "ui/widgets/WrappedLabel.h"

#include <QEvent>

namespace {

constexpr qsizetype kKeptHeights = 4;

} // namespace

WrappedLabel::WrappedLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

WrappedLabel::Measured WrappedLabel::current() const
{
    return { text(), margin(), indent() };
}

int WrappedLabel::heightForWidth(int width) const
{
    const Measured now = current();
    if (now.text != m_measuredFor.text || now.margin != m_measuredFor.margin || now.indent != m_measuredFor.indent) {
        m_heights.clear();
        m_measuredFor = now;
    }
    for (const auto& [measuredWidth, height] : std::as_const(m_heights)) {
        if (measuredWidth == width)
            return height;
    }
    if (m_heights.size() == kKeptHeights)
        m_heights.removeFirst();
    m_heights.append({ width, QLabel::heightForWidth(width) });
    return m_heights.constLast().second;
}

void WrappedLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_heights.clear();
    QLabel::changeEvent(event);
}

bool WrappedLabel::event(QEvent* event)
{
    if (event->type() == QEvent::Polish || event->type() == QEvent::ContentsRectChange)
        m_heights.clear();
    return QLabel::event(event);
}
