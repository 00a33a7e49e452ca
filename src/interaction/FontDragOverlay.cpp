/*
 * Turns left-button gestures over a parent widget into either a click callback or a drag of one
 * font face. A press records its point; a move past the drag distance builds a FontDragData and
 * drag image and runs the drag, during which followPointer switches the data between its host and
 * non-host answers. When the drag ends over a host application, applyDropped sends the face to the
 * bridge and passes the result to the owner's callback. m_data, m_lastTargetWasHost, m_downPoint
 * and m_dragStarted are reset at the end of each gesture.
 */
#include "interaction/FontDragOverlay.h"

#include "bridge/DropTargetResolver.h"
#include "bridge/HostApps.h"
#include "bridge/HostBridge.h"
#include "interaction/FontDragData.h"
#include "platform/MainThread.h"
#include "platform/PostScriptResolver.h"
#include "render/FaceRenderer.h"

#include <QCoro/QCoroTask>

#include <QCursor>
#include <QDrag>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Global (logical) coordinates as the window list gives them: device pixels of the root window. A screen
// keeps its top-left corner unscaled; only distances within it scale.
QPoint rootPoint(QPoint global)
{
    // Example: a screen whose corner is (1920, 0) at ratio 2 maps (2020, 50) to (1920 + 200, 100)
    // = (2120, 100). A point on no screen is returned unchanged.
    const QScreen* screen = QGuiApplication::screenAt(global);
    if (!screen)
        return global;
    const qreal ratio = screen->devicePixelRatio();
    const QPoint origin = screen->geometry().topLeft();
    return origin + QPoint(qRound((global.x() - origin.x()) * ratio), qRound((global.y() - origin.y()) * ratio));
}

// The parameters are taken by value because the coroutine keeps running after beginDrag returns.
// The bridge is checked only before the await.
QCoro::Task<> applyDropped(QPointer<HostBridge> bridge, QPointer<FontDragOverlay> overlay,
    std::function<void(const HostBridgeApplyResult&)> onApplied, FontRecord record, HostApp host)
{
    if (!bridge)
        co_return;
    const HostBridgeApplyResult result = co_await bridge->applyForUser(std::move(record), host);
    // The owner's callback may speak of the owner: it runs only while the overlay it gave it still exists.
    if (overlay && onApplied)
        onApplied(result);
}

} // namespace

FontDragOverlay::FontDragOverlay(HostBridge& bridge, FaceRenderer& renderer, QWidget* parent)
    : QWidget(parent)
    , m_bridge(bridge)
    , m_renderer(renderer)
{
    GLYPHORA_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("fontDragOverlay"));
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(false);
    // The filter lets eventFilter see the parent's resizes, and the geometry makes the overlay
    // cover the whole parent from the start.
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    // Raised above its siblings so that it, not the views under it, receives the mouse.
    raise();
}

void FontDragOverlay::setFollowsParent(bool follows)
{
    GLYPHORA_ASSERT_MAIN_THREAD();
    m_followsParent = follows;
    if (follows && parentWidget())
        setGeometry(parentWidget()->rect());
}

bool FontDragOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (m_followsParent && watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // A resize is never consumed here, so the parent still handles it.
    return QWidget::eventFilter(watched, event);
}

bool FontDragOverlay::startsDrag(QPointF from, QPointF to)
{
    const QPointF delta = to - from;
    // Only a strictly greater distance starts a drag: a move of (3, 4) is 5 away.
    return std::hypot(delta.x(), delta.y()) > kDragDistance;
}

QPixmap FontDragOverlay::dragImage(
    FaceRenderer& renderer, const FontRecord& record, const QPalette& palette, qreal devicePixelRatio)
{
    FaceRenderer::Request request;
    // An unresolved face falls back to an empty FaceLocation. The plate is still drawn, and the
    // text is skipped when the sample is null.
    request.face
        = PostScriptResolver::shared().resolve(record.postScriptName, record.filePath).value_or(FaceLocation {});
    request.postScriptName = record.postScriptName;
    request.fileStamp = record.fileStamp();
    request.text = record.family;
    request.pixelSize = kImageTextPoints;
    request.devicePixelRatio = devicePixelRatio;
    request.color = palette.color(QPalette::WindowText);
    // A name wider than the plate is cut by its right edge.
    request.maxWidth = kImageMaxTextWidth;
    request.overflow = FaceRenderer::Overflow::clip;
    const FaceRenderer::Sample sample = renderer.render(request);
    const FaceRenderer::Metrics& metrics = sample.metrics;
    // The width is capped at the same limit as the clip, then rounded up to whole pixels.
    const int textWidth = int(std::ceil(std::min(metrics.advance, double(kImageMaxTextWidth))));
    const int textHeight = int(std::ceil(metrics.ascent + metrics.descent));
    const QSize size(textWidth + 2 * kImagePaddingH, textHeight + 2 * kImagePaddingV);

    // The buffer is sized in device pixels, while setting the ratio lets the painter work in
    // logical units.
    QPixmap image(size * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor plate = palette.color(QPalette::Base);
    plate.setAlphaF(0.96);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), kImageCornerRadius, kImageCornerRadius);
    painter.fillPath(shape, plate);
    QColor separator = palette.color(QPalette::WindowText);
    separator.setAlphaF(0.1);
    painter.setPen(QPen(separator, 1));
    // Inset by half a pixel so the 1-pixel stroke falls on pixel centres inside the plate.
    painter.drawRoundedRect(
        QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5), kImageCornerRadius, kImageCornerRadius);
    if (!sample.isNull()) {
        painter.setClipRect(QRect(QPoint(0, 0), size));
        // Puts the baseline at the padding plus the ascent, offset by the sample's own origin.
        painter.drawImage(QPointF(kImagePaddingH, kImagePaddingV + metrics.ascent) - sample.origin, sample.image);
    }
    painter.end();
    return image;
}

std::optional<HostApp> FontDragOverlay::hostAt(QPoint global) const
{
    GLYPHORA_ASSERT_MAIN_THREAD();
    const auto hit = DropTargetResolver::app(m_bridge.hosts().workspace(), rootPoint(global));
    if (!hit || !hit->bundleID)
        return std::nullopt;
    return HostApp::fromBundleID(*hit->bundleID);
}

bool FontDragOverlay::followPointer(QPoint global)
{
    GLYPHORA_ASSERT_MAIN_THREAD();
    if (!m_data)
        return false;
    const bool overHost = hostAt(global).has_value();
    // Only a change is applied. Because beginDrag resets the last state, the first call of a drag
    // always sets it.
    if (m_lastTargetWasHost == overHost)
        return false;
    m_lastTargetWasHost = overHost;
    m_data->setOverHost(overHost);
    return true;
}

void FontDragOverlay::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_downPoint = event->scenePosition();
    m_dragStarted = false;
    event->accept();
}

void FontDragOverlay::mouseMoveEvent(QMouseEvent* event)
{
    // Ignored moves propagate to the parent widget, as do those after a drag has started.
    if (!m_downPoint || m_dragStarted || !m_record || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    event->accept();
    if (startsDrag(*m_downPoint, event->scenePosition())) {
        m_dragStarted = true;
        beginDrag();
    }
}

void FontDragOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // A release with no recorded press, or one that ends a drag, is not a click.
    const bool click = m_downPoint && !m_dragStarted;
    m_downPoint.reset();
    m_dragStarted = false;
    if (click && m_onClick)
        m_onClick();
}

void FontDragOverlay::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // Hover counts only in the active window, as the pointer's other effects do.
    if (m_onHover && window()->isActiveWindow())
        m_onHover(true);
}

void FontDragOverlay::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (m_onHover)
        m_onHover(false);
}

void FontDragOverlay::beginDrag()
{
    // Copied because the overlay may be rebound to another record while the drag's loop runs.
    const FontRecord record = *m_record;
    auto* mimeData = new FontDragData(record, m_previewText);
    // Owned by the window, which outlives any item view's rebinding of this overlay during the drag.
    auto* drag = new QDrag(window());
    drag->setMimeData(mimeData);
    const QPixmap image = dragImage(m_renderer, record, palette(), devicePixelRatioF());
    drag->setPixmap(image);
    // The hot spot sits at kHotSpotX, halfway down the image.
    drag->setHotSpot(QPoint(kHotSpotX, qRound(image.deviceIndependentSize().height() * 0.5)));
    m_data = mimeData;
    m_lastTargetWasHost.reset();

    QPointer<FontDragOverlay> self(this);
    QPointer<QDrag> running(drag);
    // Blocks until the drop. This overlay, and the drag itself, may be deleted meanwhile.
    const QPoint end = m_runner ? m_runner(*drag, *this) : runPlatformDrag(*drag);
    if (running)
        running->deleteLater();
    // The view that started the drag may have gone while it ran; it then has nothing to report to.
    if (!self)
        return;
    m_data = nullptr;
    m_downPoint.reset();
    m_dragStarted = false;
    // The host is chosen from the end point, not from the last followed state. The task is not
    // awaited; it continues on its own.
    if (const std::optional<HostApp> host = hostAt(end))
        applyDropped(QPointer<HostBridge>(&m_bridge), self, m_onApplied, record, *host);
    m_lastTargetWasHost.reset();
}

QPoint FontDragOverlay::runPlatformDrag(QDrag& drag)
{
    // The platform announces the formats once; what they answer follows the pointer instead.
    QTimer follow;
    follow.setInterval(kPointerInterval);
    connect(&follow, &QTimer::timeout, this, [this] { followPointer(QCursor::pos()); });
    // Called once before the timer starts, so the data answers correctly before the first tick.
    followPointer(QCursor::pos());
    follow.start();
    // exec runs a nested event loop, in which the stack timer keeps firing until the drop.
    drag.exec(Qt::CopyAction);
    follow.stop();
    return QCursor::pos();
}
