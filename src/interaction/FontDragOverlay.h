#pragma once

#include "bridge/HostApp.h"
#include "bridge/HostBridgeApplyResult.h"
#include "core/FontRecord.h"
#include "interaction/FontDragData.h"

#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class FaceRenderer;
class HostBridge;
class QDrag;

// Makes the sample of a face something to click, hover and drag. Laid over a sample of any pane: by
// default it covers its parent whole and follows its size (a sample label takes one as a child); an
// owner that places it itself turns that off.
//
// A press that moves more than 4 pixels (not 4 exactly) starts a drag of the face; one that does not is a
// click. While the drag runs, the pointer is looked at every 30 ms: over a host application's window the
// drag offers the face's private type alone, elsewhere its rich and plain text too (FontDragData). Where
// the pointer is when the drag ends decides, whatever the window under it did with the drop: over a host
// window the face is applied to that host and the result handed to onApplied; anywhere else nothing
// happens. The program's own windows are transparent to that test, so a drop on one of them applies to the
// host window beneath. Main thread only.
class FontDragOverlay : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kDragDistance = 4;
    static constexpr std::chrono::milliseconds kPointerInterval { 30 };
    static constexpr int kImageTextPoints = 22;
    static constexpr int kImageMaxTextWidth = 320;
    static constexpr int kImagePaddingH = 18;
    static constexpr int kImagePaddingV = 10;
    static constexpr qreal kImageCornerRadius = 7;
    static constexpr int kHotSpotX = 14;

    // Runs a drag and answers where the pointer was when it ended (global coordinates). The default one
    // runs the platform's drag and follows the pointer meanwhile; tests replace it.
    using DragRunner = std::function<QPoint(QDrag& drag, FontDragOverlay& overlay)>;

    // The drop applies through the host bridge; its hosts' workspace says which window the pointer is over.
    // The drag image is drawn by the renderer that draws the samples.
    FontDragOverlay(HostBridge& bridge, FaceRenderer& renderer, QWidget* parent);

    // Without a record nothing is dragged (a click still reports).
    void setRecord(const std::optional<FontRecord>& record) { m_record = record; }
    const std::optional<FontRecord>& record() const { return m_record; }
    // The owner's sample text, as it stands (the rich text falls back to the family name when it is empty).
    void setPreviewText(const QString& text) { m_previewText = text; }
    const QString& previewText() const { return m_previewText; }
    void setOnClick(std::function<void()> action) { m_onClick = std::move(action); }
    void setOnHover(std::function<void(bool)> action) { m_onHover = std::move(action); }
    void setOnApplied(std::function<void(const HostBridgeApplyResult&)> action) { m_onApplied = std::move(action); }
    // Whether the overlay covers its parent (the default) or is placed by its owner.
    void setFollowsParent(bool follows);
    void setDragRunner(DragRunner runner) { m_runner = std::move(runner); }

    // A press-and-move of this length starts a drag.
    static bool startsDrag(QPointF from, QPointF to);
    // The image that follows the pointer: the family name in the face at 22 points (the default font when
    // the face cannot be opened) on a rounded plate, at most 356 pixels wide. Drawn by the renderer, as the
    // samples are: Qt's font database knows only the system's fonts.
    static QPixmap dragImage(
        FaceRenderer& renderer, const FontRecord& record, const QPalette& palette, qreal devicePixelRatio = 1);

    // The host whose window lies under a point in global coordinates; none over anything else.
    std::optional<HostApp> hostAt(QPoint global) const;
    // A move of the drag's pointer: the offered formats change when it crosses between a host's window and
    // anywhere else. Answers whether they changed.
    bool followPointer(QPoint global);
    bool isDragging() const { return m_data != nullptr; }
    // The data of the drag under way; null when none runs.
    FontDragData* dragData() const { return m_data; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void beginDrag();
    QPoint runPlatformDrag(QDrag& drag);

    HostBridge& m_bridge;
    FaceRenderer& m_renderer;
    std::optional<FontRecord> m_record;
    QString m_previewText;
    std::function<void()> m_onClick;
    std::function<void(bool)> m_onHover;
    std::function<void(const HostBridgeApplyResult&)> m_onApplied;
    DragRunner m_runner;
    bool m_followsParent = true;
    std::optional<QPointF> m_downPoint; // window coordinates
    bool m_dragStarted = false;
    QPointer<FontDragData> m_data;
    std::optional<bool> m_lastTargetWasHost;
};
