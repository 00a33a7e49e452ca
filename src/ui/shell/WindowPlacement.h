#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where the program puts a window of its own accord. The window manager's own choice may leave part of a
// window off the screen (a window that finds no free room is pushed against an edge, its title bar
// counted or not); a window placed here lies whole within the screen's available area, frame and title
// bar included. Frames are in global coordinates, as QWidget::frameGeometry gives them.
namespace WindowPlacement {

// The top-left corner of the frame moved the least that puts it inside `available`. A frame wider or
// taller than `available` keeps its left or top edge, and so its title bar, inside.
QPoint keptWithin(const QRect& frame, const QRect& available);

// The frame of a window whose content is `size` and whose decorations are `margins`, centred over
// `anchor` (the frame of the window it opens from, or the available area itself) and kept within
// `available`.
QRect centredOver(const QRect& anchor, const QSize& size, const QMargins& margins, const QRect& available);

} // namespace WindowPlacement
