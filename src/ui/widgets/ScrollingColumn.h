#pragma once

class QAbstractScrollArea;
class QFont;
class QLabel;
class QScrollArea;
class QString;
class QWheelEvent;
class QWidget;

// The scrolling column a widget sits in, and handing it the wheel: controls that must not take the
// wheel from their column (a slider without focus, a text that cannot scroll) give it to the column
// themselves, since an ignored wheel event does not reach the parents in every case (not when the
// program sent it, nor from every window system).
namespace ScrollingColumn {

// Makes the area a column of sections: no frame, the column as wide as the area, and a vertical bar
// always there, so the column's width does not jump when its height crosses the area's.
void setUp(QScrollArea* area);

// A plain-text label that wraps at the column's width.
QLabel* wrappedLabel(const QString& text, const QFont& font, QWidget* parent);

// The nearest scroll area above the widget, within its window; null when there is none.
QAbstractScrollArea* enclosing(const QWidget* widget);
// Sends the wheel turn to the enclosing column's viewport and accepts the event; false (the event left
// as it was) when the widget sits in no column.
bool forwardWheel(const QWidget* widget, QWheelEvent* event);

} // namespace ScrollingColumn
