#include "ui/shell/WindowPlacement.h"

#include <QDataStream>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace WindowPlacement {

namespace {

// The record's first field, and the largest decoration believed: a title bar and borders, not a window.
constexpr quint32 kSavedGeometryMagic = 0x1D9D0CB;
constexpr int kLargestMargin = 200;

} // namespace

QPoint keptWithin(const QRect& frame, const QRect& available)
{
    // The upper bound first, then the lower: a frame larger than the area ends at its left or top edge.
    const int x = std::max(available.left(), std::min(frame.left(), available.right() + 1 - frame.width()));
    const int y = std::max(available.top(), std::min(frame.top(), available.bottom() + 1 - frame.height()));
    return QPoint(x, y);
}

QRect keptWhole(const QRect& frame, const QSize& minimum, const QRect& available)
{
    QRect kept(frame.topLeft(), frame.size().boundedTo(available.size()).expandedTo(minimum));
    kept.moveTopLeft(keptWithin(kept, available));
    return kept;
}

QSize fittedContentSize(const QSize& size, const QSize& minimum, const QMargins& decorations, const QRect& available)
{
    if (available.isEmpty())
        return size.expandedTo(minimum);
    return size.boundedTo(available.size().shrunkBy(decorations)).expandedTo(minimum);
}

QRect centredOver(const QRect& anchor, const QSize& size, const QMargins& margins, const QRect& available)
{
    QRect frame(QPoint(), size.grownBy(margins));
    frame.moveCenter(anchor.center());
    return keptWhole(frame, frame.size(), available);
}

QRect availableAreaFor(const QRect& frame)
{
    if (QScreen* screen = QGuiApplication::screenAt(frame.center()))
        return screen->availableGeometry();
    QScreen* most = nullptr;
    qint64 mostArea = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = screen->geometry().intersected(frame);
        const qint64 area = qint64(shared.width()) * shared.height();
        if (area > mostArea) {
            most = screen;
            mostArea = area;
        }
    }
    if (!most)
        most = QGuiApplication::primaryScreen();
    return most ? most->availableGeometry() : QRect();
}

std::optional<QMargins> savedFrameMargins(const QByteArray& saved)
{
    // Qt's record: magic, major and minor version, the frame, the normal geometry, the screen's number, the
    // maximised and full-screen flags, the screen's width (from version 2) and the content (from version 3).
    QDataStream stream(saved);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    QRect frame;
    QRect normal;
    stream >> magic >> major >> minor >> frame >> normal;
    QRect content = normal;
    if (major >= 3) {
        qint32 screenNumber = 0;
        quint8 maximized = 0;
        quint8 fullScreen = 0;
        qint32 screenWidth = 0;
        stream >> screenNumber >> maximized >> fullScreen >> screenWidth >> content;
    }
    if (stream.status() != QDataStream::Ok || magic != kSavedGeometryMagic || major < 1 || frame.isEmpty()
        || content.isEmpty())
        return std::nullopt;
    const QMargins margins(content.left() - frame.left(), content.top() - frame.top(), frame.right() - content.right(),
        frame.bottom() - content.bottom());
    for (const int margin : { margins.left(), margins.top(), margins.right(), margins.bottom() }) {
        if (margin < 0 || margin > kLargestMargin)
            return std::nullopt;
    }
    return margins;
}

} // namespace WindowPlacement
