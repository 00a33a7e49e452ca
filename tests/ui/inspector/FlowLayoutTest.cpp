/*
 * Tests FlowLayout, which lays children left to right and starts a new row when the next one would
 * pass the width. The static measure and place functions work on bare sizes, so their arithmetic
 * is checked without widgets. The widget test then checks that sizeHint, heightForWidth and
 * setGeometry follow the same rows. Every case uses a spacing of 4, placed between children in a
 * row and between rows.
 */
#include "ui/inspector/FlowLayout.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <limits>

namespace {

// Builds a list of sizes from (width, height) pairs to keep the case tables short.
QList<QSizeF> sizes(std::initializer_list<std::pair<qreal, qreal>> list)
{
    QList<QSizeF> result;
    for (const auto& [w, h] : list)
        result.append(QSizeF(w, h));
    return result;
}

TEST(FlowLayout, measure)
{
    const qreal inf = std::numeric_limits<qreal>::infinity();
    // Traces with spacing 4. With no width, the row width counts a spacing after each child:
    // 10+4+20+4+30+4 = 72, and the height is the tallest child, 9. With a width of 50, the first
    // two children end at 34, the third would end at 68, so it wraps, giving 9 + 4 + 7. A given
    // width is returned as the width. A child ending exactly at 52 stays on the row, but one
    // ending at 53 wraps. An oversized first child keeps its own row with no empty row before it.
    const struct {
        const char* name;
        QList<QSizeF> children;
        std::optional<qreal> width;
        QSizeF expected;
    } cases[] = {
        { "no children, no width", {}, std::nullopt, QSizeF(0, 0) },
        { "no children, width", {}, 120.0, QSizeF(120, 0) },
        { "one row counts a spacing after each child", sizes({ { 10, 5 }, { 20, 9 }, { 30, 7 } }), std::nullopt,
            QSizeF(72, 9) },
        { "infinite width is one row", sizes({ { 10, 5 }, { 20, 9 }, { 30, 7 } }), inf, QSizeF(72, 9) },
        { "wraps at 50", sizes({ { 10, 5 }, { 20, 9 }, { 30, 7 } }), 50.0, QSizeF(50, 9 + 4 + 7) },
        { "ending exactly at the width stays", sizes({ { 10, 5 }, { 20, 9 }, { 14, 7 } }), 52.0, QSizeF(52, 9) },
        { "one past the width wraps", sizes({ { 10, 5 }, { 20, 9 }, { 15, 7 } }), 52.0, QSizeF(52, 9 + 4 + 7) },
        { "first child wider than the width", sizes({ { 80, 6 }, { 10, 3 } }), 50.0, QSizeF(50, 6 + 4 + 3) },
        { "zero width: a row each", sizes({ { 10, 5 }, { 20, 9 }, { 30, 7 } }), 0.0, QSizeF(0, 5 + 4 + 9 + 4 + 7) },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FlowLayout::measure(row.children, row.width, 4), row.expected);
    }
}

TEST(FlowLayout, place)
{
    const auto children = sizes({ { 10, 5 }, { 20, 9 }, { 30, 7 } });
    EXPECT_TRUE(FlowLayout::place({}, QRectF(0, 0, 100, 100), 4).isEmpty());
    // Placement starts at the rectangle's origin (3, 2). The second child goes to x = 3 + 10 + 4 =
    // 17, and the third wraps to y = 2 + 9 + 4 = 15.
    EXPECT_EQ(FlowLayout::place(children, QRectF(3, 2, 50, 100), 4),
        (QList<QRectF> { QRectF(3, 2, 10, 5), QRectF(17, 2, 20, 9), QRectF(3, 15, 30, 7) }));
    EXPECT_EQ(FlowLayout::place(children, QRectF(0, 0, 200, 100), 4),
        (QList<QRectF> { QRectF(0, 0, 10, 5), QRectF(14, 0, 20, 9), QRectF(38, 0, 30, 7) }));
    // The 80-wide child overflows the 50-wide rectangle at its own size, and the next row starts
    // at 6 + 4 = 10.
    EXPECT_EQ(FlowLayout::place(sizes({ { 80, 6 }, { 10, 3 } }), QRectF(0, 0, 50, 100), 4),
        (QList<QRectF> { QRectF(0, 0, 80, 6), QRectF(0, 10, 10, 3) }));
    // With the width that measuring returned, both passes agree on the rows.
    const QSizeF measured = FlowLayout::measure(children, 50.0, 4);
    const QList<QRectF> placed = FlowLayout::place(children, QRectF(QPointF(0, 0), measured), 4);
    // Both give 20 here: rows of height 9 and 7 with one spacing between them.
    EXPECT_EQ(placed.last().bottom(), measured.height());
}

TEST(FlowLayout, wrapsChildWidgetsAtTheContainerWidth)
{
    QWidget container;
    // Spacing 4; the container becomes the layout's parent widget.
    auto* layout = new FlowLayout(4, &container);
    QList<QWidget*> children;
    const QList<QSize> ideal = { QSize(10, 5), QSize(20, 9), QSize(30, 7) };
    for (const QSize& size : ideal) {
        auto* child = new QWidget;
        child->setFixedSize(size);
        layout->addWidget(child);
        children.append(child);
    }
    // The size hint is the unbounded single-row measure, trailing spacing included.
    EXPECT_EQ(layout->sizeHint(), QSize(72, 9));
    EXPECT_TRUE(layout->hasHeightForWidth());

    const struct {
        int width;
        int height;
        QList<QPoint> positions;
    } cases[] = {
        { 200, 9, { { 0, 0 }, { 14, 0 }, { 38, 0 } } },
        { 68, 9, { { 0, 0 }, { 14, 0 }, { 38, 0 } } },
        { 50, 20, { { 0, 0 }, { 14, 0 }, { 0, 13 } } },
        { 20, 5 + 4 + 9 + 4 + 7, { { 0, 0 }, { 0, 9 }, { 0, 22 } } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.width);
        EXPECT_EQ(layout->heightForWidth(row.width), row.height);
        layout->setGeometry(QRect(0, 0, row.width, row.height));
        for (int i = 0; i < children.size(); ++i) {
            EXPECT_EQ(children[i]->pos(), row.positions[i]) << i;
            // Fixed sizes mean each child keeps its ideal size in every layout.
            EXPECT_EQ(children[i]->size(), ideal[i]) << i;
        }
    }
}

} // namespace
