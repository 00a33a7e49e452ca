/*
 * Runs hover help through one bubble window. Anchors call schedule to become the owner and start a
 * delayed show, and call release or dismiss to hide. A pending show is a single Scheduler timer
 * held in m_timer, which is 0 when none is pending. hide cancels that timer and stamps
 * m_lastVisibleMs when a visible bubble goes away, and schedule reads the stamp to choose the warm
 * delay. An application-wide event filter, installed on the first request, dismisses on presses,
 * keys and wheel.
 */
#include "ui/widgets/HoverHelpPanel.h"

#include "ui/widgets/HelpBubble.h"
#include "ui/widgets/HoverAnchor.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>

#include <algorithm>
#include <cmath>

HoverHelpPanel::HoverHelpPanel(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
{
}

HoverHelpPanel::~HoverHelpPanel()
{
    // The pending callback captures this, so it must not run after the panel is gone.
    if (m_timer != 0)
        m_scheduler.cancel(m_timer);
}

namespace {
HoverHelpPanel* sharedPanel = nullptr;
} // namespace

HoverHelpPanel& HoverHelpPanel::shared()
{
    // Deliberately never destroyed: the panel lives as long as the process.
    if (!sharedPanel)
        sharedPanel = new HoverHelpPanel(realScheduler());
    return *sharedPanel;
}

HoverHelpPanel* HoverHelpPanel::sharedIfCreated()
{
    return sharedPanel;
}

void HoverHelpPanel::schedule(
    HoverAnchor* anchor, const QString& title, const QString& detail, std::optional<Segment> segment)
{
    installMonitors();
    const qint64 now = m_scheduler.nowMs();
    // This is read before hide() below, because hide() hides the bubble and would stamp the time.
    // For example, with a bubble hidden at 1000 ms, a request at 1400 ms gives 400 < 600 and a 150
    // ms wait, while a request at 1700 ms waits 1000 ms.
    const bool warm = isBubbleVisible() || (m_lastVisibleMs && now - *m_lastVisibleMs < kWarmWindow.count());
    hide();
    m_owner = anchor;
    // A weak pointer, so if the anchor is destroyed before the delay ends the callback shows
    // nothing.
    QPointer<HoverAnchor> target(anchor);
    m_timer = m_scheduler.schedule(warm ? kWarmDelay : kColdDelay, [this, target, title, detail, segment] {
        // Cleared first so isPending() is false once the timer has fired.
        m_timer = 0;
        if (target)
            show(target, title, detail, segment);
    });
}

void HoverHelpPanel::release(HoverAnchor* anchor)
{
    if (anchor && m_owner == anchor)
        dismiss();
}

void HoverHelpPanel::dismiss()
{
    hide();
    m_owner = nullptr;
}

bool HoverHelpPanel::isBubbleVisible() const
{
    return m_bubble && m_bubble->isVisible();
}

QRectF HoverHelpPanel::bubbleGeometry(const QRectF& target, const QSizeF& size, const QRectF& visibleArea)
{
    const qreal w = size.width();
    const qreal h = size.height();
    qreal x = target.center().x() - w / 2;
    // For example, a control spanning x 100…200 with bottom 50 and a 120×40 bubble give x = 150 −
    // 60 = 90 and y = 56. If y + 40 passed the area's bottom, y would become the control's top − 6
    // − 40.
    qreal y = target.bottom() + kGap;
    if (y + h > visibleArea.bottom())
        y = target.top() - kGap - h;
    x = std::max(x, visibleArea.left() + kEdgeInset);
    x = std::min(x, visibleArea.right() - w - kEdgeInset);
    return { x, y, w, h };
}

QRectF HoverHelpPanel::segmentRect(const QRectF& rect, Segment segment)
{
    if (segment.count <= 0)
        return rect;
    const qreal width = rect.width() / segment.count;
    return { rect.left() + segment.index * width, rect.top(), width, rect.height() };
}

std::optional<int> HoverHelpPanel::segmentAt(qreal x, qreal width, int count)
{
    if (count <= 0 || width <= 0)
        return std::nullopt;
    // The clamp puts an x at or past the right edge in the last segment and a negative x in the
    // first.
    const qreal index = std::trunc(x / (width / count));
    return static_cast<int>(std::clamp<qreal>(index, 0, count - 1));
}

bool HoverHelpPanel::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        if (m_owner || m_timer != 0 || isBubbleVisible())
            dismiss();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void HoverHelpPanel::installMonitors()
{
    // Runs only once, and not before a QApplication exists.
    if (m_monitorsInstalled || !qApp)
        return;
    m_monitorsInstalled = true;
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            dismiss();
    });
}

void HoverHelpPanel::hide()
{
    if (m_timer != 0) {
        m_scheduler.cancel(m_timer);
        m_timer = 0;
    }
    if (m_bubble) {
        // Only a bubble actually on screen starts the warm window; hiding a bubble that is already
        // hidden leaves the stamp alone.
        if (m_bubble->isVisible())
            m_lastVisibleMs = m_scheduler.nowMs();
        m_bubble->hide();
    }
}

void HoverHelpPanel::show(
    HoverAnchor* anchor, const QString& title, const QString& detail, std::optional<Segment> segment)
{
    // The owner may have changed, or the control gone off screen, while the delay ran; in either
    // case nothing appears.
    if (m_owner != anchor || !anchor->isVisible() || !anchor->window()->isVisible())
        return;

    QRectF target(QPointF(anchor->mapToGlobal(QPoint(0, 0))), QSizeF(anchor->size()));
    if (segment)
        target = segmentRect(target, *segment);

    if (!m_bubble)
        m_bubble = std::make_unique<HelpBubble>();
    // The bubble takes the look (light or dark) of the window it helps.
    m_bubble->setPalette(anchor->window()->palette());
    m_bubble->setContent(title, detail);
    const QSize size = m_bubble->fittingSize();

    QRectF visibleArea;
    if (QScreen* screen = anchor->window()->screen())
        visibleArea = screen->availableGeometry();
    else if (QScreen* primary = QGuiApplication::primaryScreen())
        visibleArea = primary->availableGeometry();
    else
        visibleArea = target.adjusted(-kNoScreenMargin, -kNoScreenMargin, kNoScreenMargin, kNoScreenMargin);

    const QRectF geometry = bubbleGeometry(target, QSizeF(size), visibleArea);
    m_bubble->setGeometry(QRect(QPoint(qRound(geometry.x()), qRound(geometry.y())), size));
    m_bubble->show();
}
