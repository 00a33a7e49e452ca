#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

class ApplyToast;
class ContentUnavailableView;
class ImageDropHighlight;
class IndexingView;
class LibraryState;
class Notices;
class Prompts;
class QMimeData;
class QStackedLayout;

// The main window's detail column: the indexing screen while the first index of an empty library is
// built (an empty page while a stored index is read, which is quick), the "Index indisponible" notice when
// the index store could not be opened, else the browser.
// Over it lie the toast (the last apply result, else the current notice) and, while an image is dragged
// over it, the drop highlight. A dropped image opens the identify sheet on it.
class DetailArea : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool imageDropTargeted READ imageDropTargeted NOTIFY imageDropTargetedChanged)

public:
    enum class Content { indexing, loading, unavailable, browser };

    // A rebuild the user asked for shows the indexing screen from its request to its end, so that it is
    // seen to happen and to end. Otherwise loading with nothing to browse shows the indexing screen while
    // the index is built and an empty page while it is read (the indexing screen's "first launch only"
    // note would be wrong there); otherwise a load error shows the notice; otherwise the browser. A build
    // under a loaded library that nobody asked for (the fonts changed) therefore keeps the browser.
    static Content contentFor(bool isIndexing, bool isBuildingIndex, bool isRebuildingIndex, bool hasFamilies,
        const std::optional<QString>& loadError);

    // What a drop would identify: the first local image file among the dropped addresses, else the
    // image the drag carries; nothing when the drop holds no image.
    struct DroppedImage {
        QString filePath; // empty when the image comes in the drag itself
        QImage image;
    };
    static std::optional<DroppedImage> droppedImage(const QMimeData* data);

    // The content follows the library's load, the toast its notices; a dropped image opens the prompts'
    // identify sheet.
    DetailArea(LibraryState& library, Notices& notices, Prompts& prompts, QWidget* parent = nullptr);

    Content content() const { return m_content; }
    IndexingView* indexingView() const { return m_indexing; }
    ContentUnavailableView* unavailableView() const { return m_unavailable; }
    // The browser's place; its content comes with the browser.
    QWidget* browserSlot() const { return m_browserSlot; }
    void setBrowser(QWidget* browser);
    ApplyToast* toast() const { return m_toast; }
    ImageDropHighlight* dropHighlight() const { return m_highlight; }
    bool imageDropTargeted() const { return m_dropTargeted; }

signals:
    void imageDropTargetedChanged(bool targeted);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void chooseContent();
    void followIndexing();
    void followToast();
    void placeOverlays();
    void setDropTargeted(bool targeted);
    void identify(const DroppedImage& dropped);

    LibraryState& m_library;
    Notices& m_notices;
    Prompts& m_prompts;
    Content m_content = Content::browser;
    QStackedLayout* m_stack;
    IndexingView* m_indexing;
    QWidget* m_loading;
    ContentUnavailableView* m_unavailable;
    QWidget* m_browserSlot;
    ApplyToast* m_toast;
    ImageDropHighlight* m_highlight;
    bool m_dropTargeted = false;
};
