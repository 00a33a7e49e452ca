#pragma once

#include <QLayout>
#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>

// Places its items left to right at their ideal sizes and wraps them into rows, each row top-aligned
// and never justified; one spacing separates neighbours in a row and consecutive rows. An item is never
// given less than its ideal size: the first item of a row overflows on its own when it is too wide.
//
// measure() and place() are the whole algorithm; the layout only feeds them its items' size hints.
// Measured without a width, the layout is one row whose width counts a spacing after every item.
class FlowLayout : public QLayout {
    Q_OBJECT

public:
    explicit FlowLayout(int spacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    // The size needed for items of these ideal sizes: with a width, the rows wrap at it and the width
    // is claimed whole; without one (or an infinite one), one row.
    static QSizeF measure(const QList<QSizeF>& sizes, std::optional<qreal> width, qreal spacing);
    // Each item's rectangle, wrapping against the bounds' width.
    static QList<QRectF> place(const QList<QSizeF>& sizes, const QRectF& bounds, qreal spacing);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    int spacing() const override { return m_spacing; }
    void setSpacing(int spacing) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QSizeF> itemSizes() const;

    QList<QLayoutItem*> m_items;
    int m_spacing;
};
