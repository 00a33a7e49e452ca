#pragma once

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

// Draws the sidebar's section headers and rows: a row is its symbol, its title and, when it has one, its
// count at the trailing edge; the selected row sits on a rounded highlight.
class SidebarDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 26;
    static constexpr int kHeaderHeight = 28;
    static constexpr int kSymbolSize = 16;
    static constexpr int kLeading = 12;
    static constexpr int kTrailing = 12;
    static constexpr int kSymbolSpacing = 8;
    static constexpr int kHighlightInset = 6;
    static constexpr qreal kHighlightRadius = 5;
    static constexpr qreal kBodySize = 13;
    static constexpr qreal kHeaderSize = 11;

    explicit SidebarDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QPixmap symbol(const QString& name, const QColor& tint, qreal devicePixelRatio) const;

    mutable QHash<QString, QPixmap> m_symbols;
};
