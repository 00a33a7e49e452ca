/*
 * Switches the detail column between four stacked pages by the library's load state, and floats
 * the toast and the drop highlight over whichever page is current. Library signals rerun
 * chooseContent or followIndexing, and notice signals rerun followToast. chooseContent and
 * followToast end in placeOverlays, so the overlays are re-placed and re-raised after those
 * changes; the constructor runs all three once to start from the current state. Drag events use
 * droppedImage to decide acceptance, and a drop passes the image to identify, which sets the
 * prompts' pending image before showing the sheet.
 */
#include "ui/shell/DetailArea.h"

#include "app/LibraryState.h"
#include "app/Notices.h"
#include "app/Prompts.h"
#include "platform/Guarded.h"
#include "platform/ImageFiles.h"
#include "platform/WorkPools.h"
#include "ui/shell/ApplyToast.h"
#include "ui/shell/ImageDropHighlight.h"
#include "ui/shell/IndexingView.h"
#include "ui/widgets/ContentUnavailableView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImageReader>
#include <QMimeData>
#include <QMimeDatabase>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// By the name's type first; a file whose name says nothing is judged by its first bytes, as the image
// readers see them.
bool isImageFile(const QString& path)
{
    // Matching by extension reads nothing from disk. Only a name that gives no image type costs a
    // read of the file's first bytes; for example, an extension-less PNG passes on the second
    // test.
    if (QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().startsWith(QLatin1String("image/")))
        return true;
    return !QImageReader::imageFormat(path).isEmpty();
}

} // namespace

DetailArea::Content DetailArea::contentFor(bool isIndexing, bool isBuildingIndex, bool isRebuildingIndex,
    bool hasFamilies, const std::optional<QString>& loadError)
{
    // A rebuild wins over every other state: with families loaded and a load error set, it still
    // shows the indexing screen.
    if (isRebuildingIndex)
        return Content::indexing;
    // Example: indexing with no families and no build in progress means a stored index is being
    // read, so the empty loading page shows.
    if (isIndexing && !hasFamilies)
        return isBuildingIndex ? Content::indexing : Content::loading;
    if (loadError)
        return Content::unavailable;
    return Content::browser;
}

std::optional<DetailArea::DroppedImage> DetailArea::droppedImage(const QMimeData* data)
{
    if (!data)
        return std::nullopt;
    // Addresses are tried in drop order, and the first local image file wins; remote addresses and
    // non-image files are skipped.
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && isImageFile(url.toLocalFile()))
            return DroppedImage { url.toLocalFile(), {} };
    }
    // Image data carried in the drag counts only when no address qualified; a null image gives
    // nothing to drop.
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull())
            return DroppedImage { {}, image };
    }
    return std::nullopt;
}

DetailArea::DetailArea(LibraryState& library, Notices& notices, Prompts& prompts, QWidget* parent)
    : QWidget(parent)
    , m_library(library)
    , m_notices(notices)
    , m_prompts(prompts)
    , m_stack(new QStackedLayout)
    , m_indexing(new IndexingView(this))
    , m_loading(new QWidget(this))
    , m_unavailable(
          new ContentUnavailableView(QStringLiteral("exclamationmark.triangle"), tr("Index indisponible"), this))
    , m_browserSlot(new QWidget(this))
    , m_toast(new ApplyToast(this))
    , m_highlight(new ImageDropHighlight(this))
{
    setObjectName(QStringLiteral("DetailArea"));
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_browserSlot->setObjectName(QStringLiteral("BrowserSlot"));
    auto* browserLayout = new QVBoxLayout(m_browserSlot);
    browserLayout->setContentsMargins(0, 0, 0, 0);
    browserLayout->setSpacing(0);

    m_stack->setContentsMargins(0, 0, 0, 0);
    m_loading->setObjectName(QStringLiteral("LoadingPage"));
    m_stack->addWidget(m_indexing);
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_unavailable);
    m_stack->addWidget(m_browserSlot);
    // Installing the layout gives it a parent; the stack had none until this line.
    setLayout(m_stack);

    // The toast is information only: clicks go through to the content beneath.
    m_toast->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The highlight stays hidden until a drag is accepted.
    m_highlight->hide();

    connect(&m_library, &LibraryState::isIndexingChanged, this, &DetailArea::chooseContent);
    connect(&m_library, &LibraryState::isBuildingIndexChanged, this, &DetailArea::chooseContent);
    connect(&m_library, &LibraryState::isRebuildingIndexChanged, this, &DetailArea::chooseContent);
    connect(&m_library, &LibraryState::familiesChanged, this, &DetailArea::chooseContent);
    connect(&m_library, &LibraryState::loadErrorChanged, this, &DetailArea::chooseContent);
    connect(&m_library, &LibraryState::indexProgressChanged, this, &DetailArea::followIndexing);
    connect(&m_library, &LibraryState::indexMessageChanged, this, &DetailArea::followIndexing);
    connect(&m_notices, &Notices::applyFeedbackChanged, this, &DetailArea::followToast);
    connect(&m_notices, &Notices::noticeChanged, this, &DetailArea::followToast);
    // The constructor syncs once, because the signals only report later changes.
    chooseContent();
    followIndexing();
    followToast();
}

void DetailArea::setBrowser(QWidget* browser)
{
    // The browser goes into the slot's zero-margin layout and is reparented to the slot.
    m_browserSlot->layout()->addWidget(browser);
}

void DetailArea::chooseContent()
{
    const LibraryState& library = m_library;
    m_content = contentFor(library.isIndexing(), library.isBuildingIndex(), library.isRebuildingIndex(),
        !library.families().isEmpty(), library.loadError());
    // The first-launch note is hidden during a requested rebuild, since that rebuild is not a
    // first launch.
    m_indexing->setFirstLaunchNoteShown(!library.isRebuildingIndex());
    switch (m_content) {
    case Content::indexing:
        m_stack->setCurrentWidget(m_indexing);
        break;
    case Content::loading:
        m_stack->setCurrentWidget(m_loading);
        break;
    case Content::unavailable:
        // The store's own error text, shown as it is.
        m_unavailable->setDescription(m_library.loadError().value_or(QString()));
        m_stack->setCurrentWidget(m_unavailable);
        break;
    case Content::browser:
        m_stack->setCurrentWidget(m_browserSlot);
        break;
    }
    // The overlays are re-raised after the page change, so they stay above the newly current page.
    placeOverlays();
}

void DetailArea::followIndexing()
{
    m_indexing->setProgress(m_library.indexProgress());
    m_indexing->setMessage(m_library.indexMessage());
}

void DetailArea::followToast()
{
    // Only the text and the flag of each value are copied. A missing value stays nullopt, which
    // clears that side of the toast.
    std::optional<ApplyToast::Feedback> feedback;
    if (const auto& result = m_notices.applyFeedback())
        feedback = ApplyToast::Feedback { result->message(), result->isApplied() };
    std::optional<ApplyToast::Notice> notice;
    if (const auto& current = m_notices.notice())
        notice = ApplyToast::Notice { current->text, current->isError };
    // Each setter refreshes the toast. Once both have run, the toast shows the feedback when there
    // is any, else the notice.
    m_toast->setFeedback(feedback);
    m_toast->setNotice(notice);
    placeOverlays();
}

void DetailArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

void DetailArea::placeOverlays()
{
    // The toast is placed only while it has a message, centred horizontally with its widget's
    // bottom on the area's bottom edge. boundedTo keeps it inside a small area. Example: a
    // 256-pixel toast in a 400-pixel area sits at x = 72.
    if (m_toast->message()) {
        const QSize size = m_toast->sizeHint().boundedTo(this->size());
        m_toast->setGeometry((width() - size.width()) / 2, height() - size.height(), size.width(), size.height());
        m_toast->raise();
    }
    m_highlight->setGeometry(rect());
    // Above the toast.
    m_highlight->raise();
}

void DetailArea::setDropTargeted(bool targeted)
{
    // Returns early when the state is unchanged, so repeated drag events do not re-emit the
    // signal.
    if (targeted == m_dropTargeted)
        return;
    m_dropTargeted = targeted;
    m_highlight->setVisible(targeted);
    placeOverlays();
    emit imageDropTargetedChanged(targeted);
}

void DetailArea::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags that a drop could identify are accepted; an ignored drag enter gets no move or
    // drop events here.
    if (!droppedImage(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setDropTargeted(true);
}

void DetailArea::dragMoveEvent(QDragMoveEvent* event)
{
    // Move events follow the decision made on enter, without inspecting the data again.
    if (m_dropTargeted)
        event->acceptProposedAction();
    else
        event->ignore();
}

void DetailArea::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropTargeted(false);
    QWidget::dragLeaveEvent(event);
}

void DetailArea::dropEvent(QDropEvent* event)
{
    // The highlight is cleared first, which also happens for a drop that is then ignored.
    setDropTargeted(false);
    const auto dropped = droppedImage(event->mimeData());
    if (!dropped) {
        event->ignore();
        return;
    }
    // Accepted before the image is read; an unreadable file then opens the sheet on its unreadable-image text.
    event->acceptProposedAction();
    identify(*dropped);
}

void DetailArea::identify(const DroppedImage& dropped)
{
    // An image carried in the drag needs no file read, so the sheet opens at once.
    if (dropped.filePath.isEmpty()) {
        m_prompts.setPendingIdentifyImage(dropped.image);
        m_prompts.setShowIdentify(true);
        return;
    }
    // Decoding may take a while for a large photograph, so it runs off the main thread; the two writes
    // happen back on it, the image first, so the sheet opens on it. A file that gives no picture, or whose
    // reading fails, opens the sheet all the same, on its unreadable-image text.
    Prompts* prompts = &m_prompts;
    // The lambda captures only the Prompts pointer, and the worker copies the path, so no callback
    // depends on this widget or on dropped once identify returns.
    const auto openSheet = [prompts](const QImage& image) {
        prompts->setPendingIdentifyImage(image);
        prompts->setShowIdentify(true);
    };
    Guarded::run(
        prompts, &WorkPools::userInitiated(), [path = dropped.filePath] { return ImageFiles::read(path); },
        [openSheet](std::optional<QImage> image) { openSheet(image.value_or(QImage())); },
        [openSheet](const Guarded::Failure&) { openSheet(QImage()); });
}
