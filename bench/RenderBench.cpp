// Sample rendering and virtual-view scrolling, measured against the fonts under /usr/share/fonts.
//
//   1. render throughput: 2,000 distinct samples at 34 px, on one thread and on the sample pool;
//   2. scrolling 20,000 synthetic families in the grid and in the list, cards drawing samples rendered
//      by the sample queue: time to first paint, items realised, main-thread time per frame while
//      scrolling top to bottom at a steady 60 Hz pace (median, p99, max), resident memory.
// Per-frame time is given as the main thread's own CPU time (what the target is about) and as wall time,
// which also counts waiting for a core when the machine is busy.
#include "BenchSupport.h"
#include "platform/WorkPools.h"
#include "render/FaceRenderer.h"
#include "render/SampleRenderQueue.h"
#include "ui/panes/BrowserLayout.h"
#include "ui/panes/SampleLabel.h"
#include "ui/panes/VirtualItemView.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// Every request renders this sentence; renderThroughput appends a round number to it so that faces
// met again still get texts not seen before.
const QString kSampleText = QStringLiteral("Portez ce vieux whisky au juge blond qui fume");
constexpr double kPreviewSize = 34;

// Collects the TrueType and OpenType files and collections below /usr/share/fonts, recursing into
// subfolders, always with face index 0, even in a collection. The list is sorted by path so each
// run walks the faces in the same order.
QList<FaceLocation> systemFaces()
{
    QList<FaceLocation> faces;
    QDirIterator it(QStringLiteral("/usr/share/fonts"),
        { QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.ttc"), QStringLiteral("*.otc") },
        QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        faces.append({ it.next(), 0 });
    std::sort(faces.begin(), faces.end(),
        [](const FaceLocation& a, const FaceLocation& b) { return a.filePath < b.filePath; });
    return faces;
}

// Times the same 2,000 requests twice. The first pass runs serially on one renderer. The second
// pass spreads them over the sample pool with blockingMap, using a second FaceRenderer so nothing
// the first one kept is reused.
void renderThroughput(const QList<FaceLocation>& faces)
{
    constexpr int kSamples = 2000;
    QList<FaceRenderer::Request> requests;
    for (int i = 0; i < kSamples; ++i) {
        FaceRenderer::Request request;
        // Faces repeat cyclically and the suffix is the round: with 500 faces, requests 0–499 end
        // in "0" and 500–999 in "1", so each face and text pair differs. This needs a non-empty
        // list, which main checks before calling.
        request.face = faces[i % faces.size()];
        request.text = kSampleText + QString::number(i / faces.size());
        request.pixelSize = kPreviewSize;
        request.devicePixelRatio = 1;
        request.maxWidth = 260;
        request.maxLines = 3;
        requests.append(request);
    }

    FaceRenderer single;
    QElapsedTimer clock;
    clock.start();
    // Sums the bytes of every rendered image for the MB figure, which also keeps the serial
    // results in use.
    qint64 ink = 0;
    for (const FaceRenderer::Request& request : requests)
        ink += single.render(request).image.sizeInBytes();
    const double singleMs = clock.nsecsElapsed() / 1e6;

    FaceRenderer pooled;
    QThreadPool* pool = &WorkPools::samples();
    clock.restart();
    // blockingMap returns only after every request has been rendered, so pooledMs covers the whole
    // batch; the pooled images are discarded.
    QtConcurrent::blockingMap(pool, requests, [&](const FaceRenderer::Request& request) { pooled.render(request); });
    const double pooledMs = clock.nsecsElapsed() / 1e6;

    std::printf("render: %d samples at %.0f px over %lld faces (%.1f MB of images)\n", kSamples, kPreviewSize,
        static_cast<long long>(faces.size()), ink / 1048576.0);
    std::printf("render: one thread      %8.1f ms  %7.0f samples/s  %6.1f us/sample\n", singleMs,
        kSamples / singleMs * 1000, singleMs * 1000 / kSamples);
    // The thread count printed is the pool's maximum, not the number of threads that actually ran.
    std::printf("render: pool (%2d thr.)  %8.1f ms  %7.0f samples/s\n", pool->maxThreadCount(), pooledMs,
        kSamples / pooledMs * 1000);
}

// A flat model with count rows that knows only names. Its display text, "Family 00042",
// zero-padded to five digits, also serves as the item key. The faces behind the rows wrap around
// the system list, so 20,000 rows reuse the same files.
class FamilyModel final : public QAbstractListModel {
public:
    FamilyModel(int count, QList<FaceLocation> faces)
        : m_count(count)
        , m_faces(std::move(faces))
    {
    }
    // Only the invisible root has children, which keeps the model a plain list.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_count; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return QStringLiteral("Family %1").arg(index.row(), 5, 10, QLatin1Char('0'));
        return {};
    }
    // Cycles through the faces by row; an empty face list would divide by zero.
    FaceLocation face(int row) const { return m_faces[row % m_faces.size()]; }

private:
    int m_count;
    QList<FaceLocation> m_faces;
};

// A card as the library grid shows it: the sample over a footer with the name and a star button.
class CardDelegate final : public VirtualItemDelegate {
public:
    // Keeps references to the model and the queue. In scrollBenchmark both are declared before the
    // view, so they are destroyed after the view that owns this delegate.
    CardDelegate(const FamilyModel& model, SampleRenderQueue& queue, bool list)
        : m_model(model)
        , m_queue(queue)
        , m_list(list)
    {
    }

    // List mode puts the sample and footer side by side, while the grid stacks them. The object
    // names "sample" and "name" are how binding and the sampleReady handler find the children
    // again.
    QWidget* createItemWidget(QWidget* parent) override
    {
        auto* card = new QWidget(parent);
        auto* layout = m_list ? static_cast<QBoxLayout*>(new QHBoxLayout(card)) : new QVBoxLayout(card);
        layout->setContentsMargins(13, 12, 13, 6);
        auto* sample = new SampleLabel(card);
        sample->setObjectName(QStringLiteral("sample"));
        sample->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        auto* name = new QLabel(card);
        name->setObjectName(QStringLiteral("name"));
        auto* star = new QToolButton(card);
        star->setToolTip(QStringLiteral("Favori"));
        star->setAutoRaise(true);
        layout->addWidget(sample, 1);
        auto* footer = new QHBoxLayout;
        footer->addWidget(name, 1);
        footer->addWidget(star);
        layout->addLayout(footer);
        return card;
    }

    void bindItemWidget(QWidget* widget, const QModelIndex& index) override
    {
        const QString key = index.data().toString();
        widget->setProperty("key", key);
        widget->findChild<QLabel*>(QStringLiteral("name"))->setText(key);
        auto* sample = widget->findChild<SampleLabel*>(QStringLiteral("sample"));
        // A sample the queue already holds is shown at once. Otherwise the label is cleared so a
        // reused card does not show another family's sample until sampleReady fills it in.
        if (auto ready = m_queue.sample(key, requestFor(index.row(), widget->width())))
            sample->setSample(*ready);
        else
            sample->clearSample();
    }

    void unbindItemWidget(QWidget* widget) override { widget->setProperty("key", QVariant()); }

    int itemHeight(const QModelIndex&, int) const override
    {
        // Grid cards: 34 × 0.8 × 1.9 = 51.68, raised to 84, plus 24 and 30, gives 138 px. List
        // rows are a fixed 72 px.
        return m_list ? 72 : static_cast<int>(std::max(kPreviewSize * 0.8 * 1.9, 84.0)) + 24 + 30;
    }

    FaceRenderer::Request requestFor(int row, int width) const
    {
        FaceRenderer::Request request;
        request.face = m_model.face(row);
        request.text = kSampleText;
        // 34 × 0.8 = 27.2 px, never below 13. maxWidth subtracts the 13 + 13 px side margins: a
        // 300 px card gives 274, and any width floors at 40.
        request.pixelSize = std::max(kPreviewSize * 0.8, 13.0);
        request.maxWidth = std::max(40, width - 26);
        request.maxLines = m_list ? 1 : 3;
        return request;
    }

private:
    const FamilyModel& m_model;
    SampleRenderQueue& m_queue;
    bool m_list;
};

// step is the number of pixels the scroll bar moves per 60 Hz frame.
void scrollBenchmark(const QList<FaceLocation>& faces, VirtualItemView::Mode mode, int step)
{
    constexpr int kItems = 20000;
    const bool list = mode == VirtualItemView::Mode::list;
    FamilyModel model(kItems, faces);
    FaceRenderer renderer;
    SampleRenderQueue queue(renderer);

    QElapsedTimer clock;
    // The clock starts before the view is built, so first paint includes construction, binding and
    // layout.
    clock.start();
    VirtualItemView view;
    view.setDelegate(std::make_unique<CardDelegate>(model, queue, list));
    view.setMode(mode);
    if (!list) {
        view.setMinimumColumnWidth(BrowserLayout::gridMinimumColumnWidth(kPreviewSize));
        view.setSpacing(BrowserLayout::gridSpacing, BrowserLayout::gridSpacing);
        view.setContentMargins(QMargins(14, 14, 14, 14));
    } else {
        view.setContentMargins(QMargins(0, 4, 0, 4));
    }
    view.setModel(&model);
    // The queue learns which keys are realised each time that set changes. A finished sample is
    // applied only if a widget for its key still exists.
    QObject::connect(
        &view, &VirtualItemView::realisedItemsChanged, &queue, [&] { queue.setVisibleItems(view.realisedKeys()); });
    QObject::connect(
        &queue, &SampleRenderQueue::sampleReady, &view, [&](const QString& key, const FaceRenderer::Sample& sample) {
            if (QWidget* item = view.itemWidget(key))
                item->findChild<SampleLabel*>(QStringLiteral("sample"))->setSample(sample);
        });
    bool painted = false;
    // Watches the viewport for its first Paint event. It returns false so the paint still happens.
    struct PaintWatch final : QObject {
        bool* painted;
        explicit PaintWatch(bool* flag)
            : painted(flag)
        {
        }
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                *painted = true;
            return false;
        }
    } watch(&painted);
    view.viewport()->installEventFilter(&watch);
    view.resize(900, 780);
    view.show();
    // Spins the event loop in slices of at most 5 ms until the viewport has painted.
    while (!painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double firstPaintMs = clock.nsecsElapsed() / 1e6;
    const int realisedAtStart = view.realisedCount();
    // True only when every realised card's label holds a sample; the wait is capped at 10 s from
    // the clock start.
    auto samplesShown = [&] {
        for (int row : view.realisedRows()) {
            if (!view.itemWidget(row)->findChild<SampleLabel*>(QStringLiteral("sample"))->hasSample())
                return false;
        }
        return true;
    };
    while (!samplesShown() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double samplesMs = clock.nsecsElapsed() / 1e6;

    int maxRealised = 0;
    // The callback keeps the highest realised count seen during the scroll, to show the view stays
    // bounded.
    const FrameTimes frames = scrollAt60Hz(
        *view.verticalScrollBar(), step, [&] { maxRealised = std::max(maxRealised, view.realisedCount()); });
    const char* name = list ? "list" : "grid";
    std::printf("%s: %d items, %d columns, content %d px\n", name, kItems, view.columnCount(), view.contentHeight());
    std::printf(
        "%s: first paint %.1f ms (target < 300); visible samples shown after %.1f ms\n", name, firstPaintMs, samplesMs);
    std::printf("%s: items realised %d at start, at most %d while scrolling; %d widgets created for %d items\n", name,
        realisedAtStart, maxRealised, view.createdWidgetCount(), kItems);
    std::printf("%s: %zu frames of %d px at 60 Hz, main thread per frame: CPU median %.2f ms, p99 %.2f ms "
                "(target < 16), max %.2f ms; wall median %.2f ms, p99 %.2f ms, max %.2f ms\n",
        name, frames.wall.size(), step, percentile(frames.cpu, 0.5), percentile(frames.cpu, 0.99),
        *std::max_element(frames.cpu.begin(), frames.cpu.end()), percentile(frames.wall, 0.5),
        percentile(frames.wall, 0.99), *std::max_element(frames.wall.begin(), frames.wall.end()));
    // Resident memory is the whole process's, so it also includes what earlier parts of the run
    // left behind.
    std::printf("%s: resident memory %.0f MB, of which cached samples %.1f MB (%d)\n", name, residentMegabytes(),
        renderer.cachedBytes() / 1048576.0, renderer.cachedSampleCount());
}

} // namespace

int main(int argc, char** argv)
{
    // A platform set by the caller is kept; otherwise the run needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QList<FaceLocation> faces = systemFaces();
    // Without faces every later step would have nothing to cycle through, so the run stops with
    // status 1.
    if (faces.isEmpty()) {
        std::printf("no fonts under /usr/share/fonts: nothing to measure\n");
        return 1;
    }
    // Qt loads its font database at the first text it lays out; in the program the window has drawn text
    // long before the browser's first paint, so that cost stays out of the figures.
    QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("Glyphora"));
    // Optional argument: "render", "grid" or "list" runs that part alone (for profiling).
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // Parts run in this order: grid, then list, then render throughput. An argument other than the
    // three names runs nothing and still returns 0. The list scrolls 1400 px per frame against 600
    // for the grid.
    if (only.isEmpty() || only == QStringLiteral("grid"))
        scrollBenchmark(faces, VirtualItemView::Mode::grid, 600);
    if (only.isEmpty() || only == QStringLiteral("list"))
        scrollBenchmark(faces, VirtualItemView::Mode::list, 1400);
    if (only.isEmpty() || only == QStringLiteral("render"))
        renderThroughput(faces);
    return 0;
}
