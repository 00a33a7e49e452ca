#pragma once

#include <QByteArray>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// Where the program puts a window of its own accord. The window manager's own choice may leave part of a
// window off the screen (a window that finds no free room is pushed against an edge, its title bar
// counted or not), and so may a place saved on a larger screen, or on one no longer there; a window placed
// here lies whole within the screen's available area, frame and title bar included. Frames are in global
// coordinates, as QWidget::frameGeometry gives them.
namespace WindowPlacement {

// The top-left corner of the frame moved the least that puts it inside `available`. A frame wider or
// taller than `available` keeps its left or top edge, and so its title bar, inside.
QPoint keptWithin(const QRect& frame, const QRect& available);

// The frame made no larger than `available`, though never under `minimum` (a frame's smallest size), and
// moved the least that puts it inside: the one rule every window placed here follows.
QRect keptWhole(const QRect& frame, const QSize& minimum, const QRect& available);

// The content size a window first shown at `size` is given: its frame, with these decorations, no larger
// than `available`, and the content never under `minimum` (the window's smallest size).
QSize fittedContentSize(const QSize& size, const QSize& minimum, const QMargins& decorations, const QRect& available);

// The frame of a window whose content is `size` and whose decorations are `margins`, centred over
// `anchor` (the frame of the window it opens from, or the available area itself) and kept whole within
// `available` at its size.
QRect centredOver(const QRect& anchor, const QSize& size, const QMargins& margins, const QRect& available);

// The available area of the screen a frame lies on: the screen holding its centre, else the one it
// overlaps most, else the primary screen. Empty without a screen.
QRect availableAreaFor(const QRect& frame);

// The decorations around a window's content recorded in a geometry QWidget::saveGeometry wrote (its frame
// and its content as they were then); nothing for bytes that are not such a record.
std::optional<QMargins> savedFrameMargins(const QByteArray& saved);

} // namespace WindowPlacement
