#pragma once

#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class HelpBubble;
class HoverAnchor;

// The one controller of hover help: it owns the single bubble window and decides what is shown.
// A request waits 1 s (cold), or 0.15 s (warm) when a bubble is visible or was hidden less than 0.6 s
// ago, so once a bubble has been seen the next follows quickly. Every request and every hide cancels
// the pending show, and a show checks its owner again, so a bubble never appears for a control the
// pointer has left. Any mouse-button press, key press, scroll or switch to another application hides
// the bubble. Delays run on the injected Scheduler.
class HoverHelpPanel : public QObject {
    Q_OBJECT

public:
    struct Segment {
        int index = 0;
        int count = 1;
    };

    static constexpr std::chrono::milliseconds kColdDelay { 1000 };
    static constexpr std::chrono::milliseconds kWarmDelay { 150 };
    static constexpr std::chrono::milliseconds kWarmWindow { 600 };
    // Distance between the control and the bubble, and the bubble's least distance to the screen's sides.
    static constexpr qreal kGap = 6.0;
    static constexpr qreal kEdgeInset = 4.0;
    // Grown around the control when no screen is known, so placement never clamps.
    static constexpr qreal kNoScreenMargin = 2000.0;

    explicit HoverHelpPanel(Scheduler& scheduler, QObject* parent = nullptr);
    ~HoverHelpPanel() override;

    // The program's panel, on the real scheduler; created on first use and kept for the process.
    static HoverHelpPanel& shared();
    // The shared panel when it exists, without creating it.
    static HoverHelpPanel* sharedIfCreated();

    // Hides what is shown, makes the anchor the owner and shows its bubble after the warm or cold delay.
    void schedule(HoverAnchor* anchor, const QString& title, const QString& detail,
        std::optional<Segment> segment = std::nullopt);
    // A leave or disappearance of a control: hides only that control's bubble.
    void release(HoverAnchor* anchor);
    // Hides any bubble and forgets its owner.
    void dismiss();

    HoverAnchor* owner() const { return m_owner.data(); }
    bool isPending() const { return m_timer != 0; }
    bool isBubbleVisible() const;
    // Null until the first bubble is shown.
    HelpBubble* bubble() const { return m_bubble.get(); }

    // Where a bubble of this size goes for a control at target (global coordinates, y downward):
    // centred below it, above it when it would pass the visible area's bottom, then kept
    // kEdgeInset inside the left and right sides (the right side wins when it does not fit).
    static QRectF bubbleGeometry(const QRectF& target, const QSizeF& size, const QRectF& visibleArea);
    // The index-th of count equal slices of rect, side by side.
    static QRectF segmentRect(const QRectF& rect, Segment segment);
    // The segment under x in a control width wide; none when there are no segments or no width.
    static std::optional<int> segmentAt(qreal x, qreal width, int count);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void installMonitors();
    void hide();
    void show(HoverAnchor* anchor, const QString& title, const QString& detail, std::optional<Segment> segment);

    Scheduler& m_scheduler;
    std::unique_ptr<HelpBubble> m_bubble;
    QPointer<HoverAnchor> m_owner;
    Scheduler::TimerId m_timer = 0;
    std::optional<qint64> m_lastVisibleMs;
    bool m_monitorsInstalled = false;
};
