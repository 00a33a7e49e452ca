/*
 * Paints each sidebar item from the model's roles. A section header is elided text sitting at the
 * bottom of its rect. A row is a symbol, then an elided title, then an optional count at the
 * trailing edge, drawn over a rounded highlight when the row is selected. Symbol pixmaps come from
 * Symbols and are kept in m_symbols, keyed by name, tint and device pixel ratio, so repaints reuse
 * them. sizeHint gives headers and rows their fixed heights at the view's width.
 */
#include "ui/sidebar/SidebarDelegate.h"

#include "ui/sidebar/SidebarModel.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QPainter>
#include <QPainterPath>

SidebarDelegate::SidebarDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

// Both branches restore the painter before returning, so the fonts, pens and antialiasing set here
// do not leak into the view's other drawing.
void SidebarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QPalette& palette = option.palette;
    const QRect rect = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    if (index.data(SidebarModel::IsSectionRole).toBool()) {
        painter->setFont(Styles::font(kHeaderSize, QFont::DemiBold));
        painter->setPen(Styles::secondaryLabel(palette));
        // Room for the header's own button, when it has one, at the trailing edge.
        const QRect text = rect.adjusted(kLeading, 0, -(kTrailing + kSymbolSize), -4);
        // Bottom alignment with the 4 pixel bottom inset sets the header text just above the rows
        // below it, and eliding to the rect width keeps a long title out of the reserved trailing
        // space.
        painter->drawText(text, Qt::AlignLeft | Qt::AlignBottom,
            painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        painter->restore();
        return;
    }

    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool active = option.state.testFlag(QStyle::State_Active);
    if (selected) {
        QPainterPath highlight;
        highlight.addRoundedRect(
            QRectF(rect.adjusted(kHighlightInset, 1, -kHighlightInset, -1)), kHighlightRadius, kHighlightRadius);
        // An inactive window keeps its selection visible, but quiet.
        painter->fillPath(highlight, active ? Styles::accent(palette) : Styles::separator(palette).darker(130));
    }
    // The highlighted-text colours apply only to a selected row in an active window; an inactive
    // selection sits on the darkened separator fill and keeps the normal label colours and the
    // accent-tinted symbol.
    const bool onAccent = selected && active;
    const QColor primary = onAccent ? palette.color(QPalette::HighlightedText) : Styles::primaryLabel(palette);
    const QColor symbolTint = onAccent ? primary : Styles::accent(palette);
    QColor countColour = onAccent ? primary : Styles::secondaryLabel(palette);
    // The count is dimmed to 70% opacity only on the accent, so it stays secondary to a title of
    // the same colour.
    if (onAccent)
        countColour.setAlphaF(0.7);

    int x = rect.left() + kLeading;
    const QPixmap image
        = symbol(index.data(SidebarModel::SymbolRole).toString(), symbolTint, painter->device()->devicePixelRatioF());
    if (!image.isNull())
        painter->drawPixmap(x, rect.top() + (rect.height() - kSymbolSize) / 2, image);
    // The title start advances past the symbol slot even when no pixmap was found, so every row's
    // title begins at left + 12 + 16 + 8 = left + 36.
    x += kSymbolSize + kSymbolSpacing;

    // The count is laid out from the trailing edge first. With rect.right() 200 and a count 14
    // pixels wide, right starts at 188, the count fills 174 to 188, and the title must end at 188
    // − 22 = 166.
    int right = rect.right() - kTrailing;
    const QVariant count = index.data(SidebarModel::CountRole);
    if (count.isValid()) {
        painter->setFont(Styles::font(Styles::kCaption + 1));
        painter->setPen(countColour);
        const QString text = QString::number(count.toLongLong());
        const int width = painter->fontMetrics().horizontalAdvance(text);
        painter->drawText(
            QRect(right - width, rect.top(), width, rect.height()), Qt::AlignRight | Qt::AlignVCenter, text);
        right -= width + kSymbolSpacing;
    }

    painter->setFont(Styles::font(kBodySize));
    painter->setPen(primary);
    // std::max keeps the width at zero when a narrow sidebar puts right before x, so elidedText
    // never gets a negative width.
    const QRect title(x, rect.top(), std::max(0, right - x), rect.height());
    painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
        painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, title.width()));
    painter->restore();
}

QSize SidebarDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool header = index.data(SidebarModel::IsSectionRole).toBool();
    return QSize(option.rect.width(), header ? kHeaderHeight : kRowHeight);
}

// The key separates the accent-tinted and highlighted-text copies of one symbol and copies for
// screens with different ratios. A null pixmap is cached as well, so a missing symbol is looked up
// once. Entries are only ever added.
QPixmap SidebarDelegate::symbol(const QString& name, const QColor& tint, qreal devicePixelRatio) const
{
    const QString key
        = name + QLatin1Char('|') + tint.name(QColor::HexArgb) + QLatin1Char('|') + QString::number(devicePixelRatio);
    auto found = m_symbols.constFind(key);
    if (found != m_symbols.constEnd())
        return *found;
    const QPixmap image = Symbols::pixmap(name, kSymbolSize, tint, devicePixelRatio);
    m_symbols.insert(key, image);
    return image;
}
