#pragma once

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QWidget>

// Adds a wrapped text narrower than its column (a maximum width) in a row of its own, with a stretch
// beside it. A column works out a wrapped text's height for the column's width; for a text held narrower
// than that, the height is too small for its lines, and its first and last lines are cut off. In a row,
// the height is worked out for the width the text really gets.
inline void addNarrowRow(QBoxLayout* column, QWidget* text)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(text, 1);
    row->addStretch(0);
    column->addLayout(row);
}
