#pragma once

class QAbstractScrollArea;
class QWheelEvent;
class QWidget;

// The scrolling column a widget sits in, and handing it the wheel: controls that must not take the
// wheel from their column (a slider without focus, a text that cannot scroll) give it to the column
// themselves, since an ignored wheel event does not reach the parents in every case (not when the
// program sent it, nor from every window system).
namespace ScrollingColumn {

// The nearest scroll area above the widget, within its window; null when there is none.
QAbstractScrollArea* enclosing(const QWidget* widget);
// Sends the wheel turn to the enclosing column's viewport and accepts the event; false (the event left
// as it was) when the widget sits in no column.
bool forwardWheel(const QWidget* widget, QWheelEvent* event);

} // namespace ScrollingColumn
