/*
 * Shows a value as selectable wrapped text built on one QTextLayout: laidOut makes it for a width
 * and keeps it until the text, font or width changes, heightForWidth keeps heights per width in
 * m_heights, and painting and the mouse handlers read the layout at the widget's width. The
 * selection is two positions in the value, m_anchor and m_cursor, in either order; paintEvent and
 * selectedText take the smaller as the start and the difference as the length. setText and a font
 * change drop layout and heights; setMaximumLines drops only the heights.
 */
#include "ui/widgets/SelectableText.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The width a lone widget asks for before its layout gives it one.
constexpr int kSelectablePreferredWidth = 160;

} // namespace

SelectableText::SelectableText(QWidget* parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
}

SelectableText::~SelectableText() = default;

void SelectableText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    forgetLayout();
    // Positions in the old text mean nothing in the new one, so the selection collapses to the
    // start.
    m_anchor = m_cursor = 0;
    updateGeometry();
    update();
}

void SelectableText::setMaximumLines(int lines)
{
    m_maximumLines = std::max(0, lines);
    // The line limit changes the height but not how the text breaks, so the layout is kept.
    m_heights.clear();
    updateGeometry();
    update();
}

void SelectableText::forgetLayout()
{
    m_layout.reset();
    m_layoutWidth = -1;
    m_heights.clear();
}

const QTextLayout& SelectableText::laidOut(int width) const
{
    width = std::max(1, width);
    if (m_layout && m_layoutWidth == width)
        return *m_layout;
    // A line feed in a value is a line break of its own, as QTextLayout knows it; one character for one,
    // so positions in the layout are positions in the value.
    QString shown = m_text;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    m_layout = std::make_unique<QTextLayout>(shown, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout->setTextOption(option);
    m_layout->setCacheEnabled(true);
    m_layout->beginLayout();
    const qreal leading = QFontMetricsF(font()).leading();
    qreal y = 0;
    while (true) {
        QTextLine line = m_layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        // Each line starts below the last one plus the font's leading, with a negative leading
        // counted as 0.
        y += line.height() + std::max<qreal>(0, leading);
    }
    m_layout->endLayout();
    m_layoutWidth = width;
    return *m_layout;
}

int SelectableText::lineCount(const QTextLayout& layout) const
{
    const int lines = layout.lineCount();
    return m_maximumLines > 0 ? std::min(lines, m_maximumLines) : lines;
}

int SelectableText::heightForWidth(int width) const
{
    if (m_text.isEmpty())
        return 0;
    return m_heights.at(width, [this](int atWidth) {
        const QTextLayout& layout = laidOut(atWidth);
        const int lines = lineCount(layout);
        if (lines == 0)
            return 0;
        const QTextLine last = layout.lineAt(lines - 1);
        return static_cast<int>(std::ceil(last.y() + last.height()));
    });
}

QSize SelectableText::sizeHint() const
{
    // The current width once there is one, otherwise 160, so the height asked for matches the
    // width the text is drawn at.
    const int width = this->width() > 0 ? this->width() : kSelectablePreferredWidth;
    return { width, heightForWidth(width) };
}

QSize SelectableText::minimumSizeHint() const
{
    // Any width: the text wraps anywhere.
    return { 0, m_text.isEmpty() ? 0 : static_cast<int>(std::ceil(QFontMetricsF(font()).height())) };
}

void SelectableText::paintEvent(QPaintEvent*)
{
    if (m_text.isEmpty())
        return;
    const QTextLayout& layout = laidOut(width());
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    QList<QTextLayout::FormatRange> selections;
    if (m_anchor != m_cursor) {
        QTextLayout::FormatRange range;
        range.start = std::min(m_anchor, m_cursor);
        range.length = std::abs(m_cursor - m_anchor);
        range.format.setBackground(palette().color(QPalette::Highlight));
        range.format.setForeground(palette().color(QPalette::HighlightedText));
        selections.append(range);
    }
    const int lines = lineCount(layout);
    const QRectF shown(0, 0, width(), heightForWidth(width()));
    // Clipped to the height heightForWidth reports for this width.
    painter.setClipRect(shown);
    // With every line shown, one draw also paints the selection; with a line limit, only the first
    // lines are drawn, one by one.
    if (lines == layout.lineCount()) {
        layout.draw(&painter, QPointF(0, 0), selections);
        return;
    }
    for (int i = 0; i < lines; ++i)
        layout.lineAt(i).draw(&painter, QPointF(0, 0));
}

int SelectableText::positionAt(const QPointF& point) const
{
    const QTextLayout& layout = laidOut(width());
    const int lines = lineCount(layout);
    for (int i = 0; i < lines; ++i) {
        const QTextLine line = layout.lineAt(i);
        // The first line whose bottom is below the point, or the last shown line for a point under
        // the text; xToCursor gives a position in the value because line feeds were swapped one
        // for one.
        if (point.y() < line.y() + line.height() || i == lines - 1)
            return line.xToCursor(point.x());
    }
    return 0;
}

void SelectableText::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press puts anchor and cursor together, clearing any selection.
    m_anchor = m_cursor = positionAt(event->position());
    update();
}

void SelectableText::mouseMoveEvent(QMouseEvent* event)
{
    // Only a drag with the left button held moves the cursor end; the anchor stays where the press
    // was.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    m_cursor = positionAt(event->position());
    update();
}

void SelectableText::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        selectAll();
}

void SelectableText::selectAll()
{
    m_anchor = 0;
    m_cursor = static_cast<int>(m_text.size());
    update();
}

QString SelectableText::selectedText() const
{
    const int start = std::min(m_anchor, m_cursor);
    return m_text.mid(start, std::abs(m_cursor - m_anchor));
}

void SelectableText::copySelection() const
{
    if (m_anchor != m_cursor)
        QApplication::clipboard()->setText(selectedText());
}

void SelectableText::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SelectableText::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* copy = menu.addAction(tr("Copier"), this, &SelectableText::copySelection);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(m_anchor != m_cursor);
    QAction* all = menu.addAction(tr("Tout sélectionner"), this, &SelectableText::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    menu.exec(event->globalPos());
}

void SelectableText::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // A selection stays with the value that has the focus, as a label's does.
    if (event->reason() != Qt::PopupFocusReason && m_anchor != m_cursor) {
        // Reached only when the focus leaves for something other than a popup, so the context
        // menu's Copy still finds the selection.
        m_anchor = m_cursor;
        update();
    }
}

void SelectableText::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // A new font changes every line's breaks and height, so both caches go.
        forgetLayout();
        updateGeometry();
    }
}
