#include "ui/shell/WindowPlacement.h"

#include <algorithm>

namespace WindowPlacement {

QPoint keptWithin(const QRect& frame, const QRect& available)
{
    // The upper bound first, then the lower: a frame larger than the area ends at its left or top edge.
    const int x = std::max(available.left(), std::min(frame.left(), available.right() + 1 - frame.width()));
    const int y = std::max(available.top(), std::min(frame.top(), available.bottom() + 1 - frame.height()));
    return QPoint(x, y);
}

QRect centredOver(const QRect& anchor, const QSize& size, const QMargins& margins, const QRect& available)
{
    QRect frame(QPoint(), size.grownBy(margins));
    frame.moveCenter(anchor.center());
    frame.moveTopLeft(keptWithin(frame, available));
    return frame;
}

} // namespace WindowPlacement
