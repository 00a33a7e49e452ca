/*
 * Implements a wrapping QLayout whose geometry work is done by two static functions: measure gives
 * the total size for a list of ideal sizes, and place gives each item's rectangle, both with the
 * same wrapping rule. The QLayout overrides collect the size hints of non-empty items through
 * itemSizes and pass them in, removing the content margins on the way in and adding them back on
 * the way out. The layout owns its items and deletes them on destruction.
 */
#include "ui/inspector/FlowLayout.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

FlowLayout::FlowLayout(int spacing, QWidget* parent)
    : QLayout(parent)
    , m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

QSizeF FlowLayout::measure(const QList<QSizeF>& sizes, std::optional<qreal> width, qreal spacing)
{
    const qreal available = width.value_or(std::numeric_limits<qreal>::infinity());
    qreal x = 0;
    qreal y = 0;
    qreal rowHeight = 0;
    for (const QSizeF& size : sizes) {
        // The x > 0 test keeps a too-wide first item on its row, so it overflows instead of
        // leaving an empty row. Example: available 100, spacing 8, widths 60 and 50: after the
        // first item x is 68, and 68 + 50 > 100, so the second item starts a new row.
        if (x > 0 && x + size.width() > available) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        x += size.width() + spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    // Without a width, the measured width is the running x; with one, the whole available width is
    // returned even when every row is shorter.
    return { std::isinf(available) ? x : available, y + rowHeight };
}

QList<QRectF> FlowLayout::place(const QList<QSizeF>& sizes, const QRectF& bounds, qreal spacing)
{
    QList<QRectF> result;
    result.reserve(sizes.size());
    qreal x = bounds.left();
    qreal y = bounds.top();
    qreal rowHeight = 0;
    for (const QSizeF& size : sizes) {
        // Same rule as measure, with x offset by the bounds' left edge, so the first-item test
        // compares against bounds.left() instead of zero.
        if (x + size.width() > bounds.right() && x > bounds.left()) {
            x = bounds.left();
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        result.append(QRectF(QPointF(x, y), size));
        x += size.width() + spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    return result;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return static_cast<int>(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    // QList::value gives a null pointer for an out-of-range index, which is what QLayout expects
    // of itemAt.
    return m_items.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

void FlowLayout::setSpacing(int spacing)
{
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    // invalidate drops cached geometry, so the new spacing is used at the next layout pass.
    invalidate();
}

QList<QSizeF> FlowLayout::itemSizes() const
{
    QList<QSizeF> sizes;
    sizes.reserve(m_items.size());
    for (QLayoutItem* item : m_items) {
        // Hidden widgets take no place at all.
        if (!item->isEmpty())
            sizes.append(QSizeF(item->sizeHint()));
    }
    return sizes;
}

int FlowLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // Clamped at zero, so margins wider than the offered width never yield a negative width.
    const qreal inner = std::max(0, width - margins.left() - margins.right());
    const QSizeF size = measure(itemSizes(), inner, m_spacing);
    return static_cast<int>(std::ceil(size.height())) + margins.top() + margins.bottom();
}

QSize FlowLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const QSizeF size = measure(itemSizes(), std::nullopt, m_spacing);
    return QSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())))
        .grownBy(margins);
}

QSize FlowLayout::minimumSize() const
{
    // Narrow enough for the widest item alone on its row.
    QSizeF largest;
    for (const QSizeF& size : itemSizes())
        largest = largest.expandedTo(size);
    // Width and height are maxima taken separately, so they may come from two different items.
    return QSize(static_cast<int>(std::ceil(largest.width())), static_cast<int>(std::ceil(largest.height())))
        .grownBy(contentsMargins());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const QList<QSizeF> sizes = itemSizes();
    const QList<QRectF> frames = place(sizes, QRectF(inner), m_spacing);
    int placed = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        // frames holds only non-empty items, so a separate counter indexes it while the loop skips
        // empty items in the same order itemSizes did.
        const QRectF frame = frames.at(placed++);
        // Each item gets its size hint; only its position comes from the frame, rounded to whole
        // pixels.
        item->setGeometry(QRect(QPoint(qRound(frame.x()), qRound(frame.y())), item->sizeHint()));
    }
}
