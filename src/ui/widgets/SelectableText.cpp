#include "ui/widgets/SelectableText.h"

#include "ui/widgets/ScrollingColumn.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QTextDocument>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

SelectableText::SelectableText(QWidget* parent)
    : QTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setFocusPolicy(Qt::ClickFocus);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    followWindowText();
}

void SelectableText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setPlainText(text);
    m_measuredWidth = -1;
    updateGeometry();
}

void SelectableText::setMaximumLines(int lines)
{
    m_maximumLines = std::max(0, lines);
    m_measuredWidth = -1;
    updateGeometry();
}

int SelectableText::heightForWidth(int width) const
{
    if (width == m_measuredWidth)
        return m_measuredHeight;
    // Measured on a copy: the shown document keeps the layout of the width it is drawn at.
    QTextDocument measure;
    measure.setDocumentMargin(0);
    measure.setDefaultFont(font());
    QTextOption option = measure.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    measure.setDefaultTextOption(option);
    measure.setPlainText(m_text);
    measure.setTextWidth(std::max(1, width));
    int height = static_cast<int>(std::ceil(measure.size().height()));
    if (m_maximumLines > 0)
        height = std::min(height, static_cast<int>(std::ceil(m_maximumLines * QFontMetricsF(font()).lineSpacing())));
    auto* self = const_cast<SelectableText*>(this);
    self->m_measuredWidth = width;
    self->m_measuredHeight = height;
    return height;
}

QSize SelectableText::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 100;
    return { width, heightForWidth(width) };
}

QSize SelectableText::minimumSizeHint() const
{
    // Any width: the text wraps anywhere.
    return { 0, static_cast<int>(std::ceil(QFontMetricsF(font()).lineSpacing())) };
}

void SelectableText::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    // The height follows the width: the layout asks again.
    if (heightForWidth(width()) != height())
        updateGeometry();
}

void SelectableText::wheelEvent(QWheelEvent* event)
{
    if (!ScrollingColumn::forwardWheel(this, event))
        event->ignore();
}

void SelectableText::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        followWindowText();
    if (event->type() == QEvent::FontChange) {
        m_measuredWidth = -1;
        updateGeometry();
    }
}

void SelectableText::followWindowText()
{
    QPalette shown = palette();
    bool changed = false;
    for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        if (shown.color(group, QPalette::Text) != shown.color(group, QPalette::WindowText)) {
            shown.setColor(group, QPalette::Text, shown.color(group, QPalette::WindowText));
            changed = true;
        }
        if (shown.color(group, QPalette::Base) != QColor(Qt::transparent)) {
            shown.setColor(group, QPalette::Base, Qt::transparent);
            changed = true;
        }
    }
    if (changed)
        setPalette(shown);
}
