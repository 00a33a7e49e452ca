/*
 * Answers heightForWidth from a store of heights by width, falling back to QLabel's own
 * measurement, and empties the store when the recorded inputs differ or a font, style, polish or
 * contents-rect event arrives.
 */
#include "ui/widgets/WrappedLabel.h"

#include <QEvent>

WrappedLabel::WrappedLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

WrappedLabel::Measured WrappedLabel::current() const
{
    return { text(), margin(), indent(), minimumWidth() };
}

int WrappedLabel::heightForWidth(int width) const
{
    const Measured now = current();
    // Text, margins and minimum width can change without an event this class handles, so they are
    // compared on every call.
    if (now != m_measuredFor) {
        m_heights.clear();
        m_measuredFor = now;
    }
    return m_heights.at(width, [this](int atWidth) { return QLabel::heightForWidth(atWidth); });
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
