// The library browser over 20,000 families, measured the way the program runs it: an application state
// that loads a stored index, the browser's grid of family cards and its list, samples rendered off the
// main thread through the process's PostScript-name resolver.
//
// The families are synthetic copies of the machine's real families (the fonts under /usr/share/fonts,
// indexed first): each copy's faces point at the real faces' files, under PostScript names of their own
// (the index keeps one record per name) that the resolver maps to the real faces, as an enumeration that
// listed them would, so every sample is drawn in a real face. The preview text is empty, so each card shows its own
// family name and no two samples are alike (the renderer's cache cannot help).
//
// Prints, for the grid and for the list: time to first paint (target under 100 ms), items realised at
// start and at most while scrolling, main-thread time per frame while scrolling top to bottom at a
// steady 60 Hz pace (median and p99; target p99 under 8 ms, a frame at 120 Hz), and resident memory
// (cached samples included) after the scroll (target 200 MB at most) and again after 30 s idle (target
// 180 MB at most), each with what the C library's heaps hold in use and keep free. Then the
// time from a change of the filters to the browser showing the new families (a search of one letter, of
// three letters, a class filter; median of several, target under 8 ms, the next frame at 120 Hz). HOME
// and the XDG folders point into a temporary folder for the whole run, so the user's own index, settings
// and activations are never read or written.
#include "BenchSupport.h"
#include "app/AppState.h"
#include "app/Browsing.h"
#include "app/LibraryState.h"
#include "app/VisibleFamilies.h"
#include "core/FontIndexStore.h"
#include "core/FontIndexer.h"
#include "platform/MemoryRelease.h"
#include "platform/PostScriptResolver.h"
#include "platform/Settings.h"
#include "render/FaceRenderer.h"
#include "ui/browser/BrowserView.h"
#include "ui/browser/VisibleFamiliesModel.h"
#include "ui/panes/SampleLabel.h"
#include "ui/panes/VirtualItemView.h"

#include <QCoro/QCoroTask>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int kFamilies = 20000;
constexpr int kMaximumFacesPerFamily = 4;

// Copies of the real families, named "<family> <n>", until there are kFamilies of them; the faces of
// copy n are named "<PostScript name>-<n>", and the resolver learns where each of them lives.
QList<FontRecord> syntheticLibrary(const QList<FontRecord>& real)
{
    PostScriptResolver& resolver = PostScriptResolver::shared();
    const QList<FontFamily> families = FontIndexer::groupIntoFamilies(real);
    QList<FontRecord> records;
    for (int i = 0; i < kFamilies; ++i) {
        const FontFamily& base = families[i % families.size()];
        const QString copy = QString::number(i / families.size() + 1).rightJustified(3, u'0');
        const QString name = QStringLiteral("%1 %2").arg(base.name, copy);
        const qsizetype faces = std::min<qsizetype>(base.faces.size(), kMaximumFacesPerFamily);
        for (qsizetype f = 0; f < faces; ++f) {
            FontRecord face = base.faces[f];
            face.family = name;
            face.postScriptName = QStringLiteral("%1-%2").arg(base.faces[f].postScriptName, copy);
            if (const std::optional<FaceLocation> location = resolver.resolve(base.faces[f].postScriptName))
                resolver.remember(face.postScriptName, *location);
            records.append(face);
        }
    }
    return records;
}

struct PaintWatch final : QObject {
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

bool samplesShown(const VirtualItemView& view)
{
    const QRect visible = view.visibleContentRect();
    for (int row : view.realisedRows()) {
        if (!view.itemRect(row).intersects(visible))
            continue;
        const QWidget* item = view.itemWidget(row);
        const SampleLabel* sample = item ? item->findChild<SampleLabel*>(QStringLiteral("sample")) : nullptr;
        if (!sample || !sample->hasSample())
            return false;
    }
    return true;
}

constexpr int kIdleMs = 30000;
constexpr double kScrolledMemoryTargetMB = 200;
constexpr double kIdleMemoryTargetMB = 180;
constexpr double kChangeTargetMs = 8;

// Lets the event loop run what the last change posted (the browser's refresh, its paint).
void settle()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void reportMemory(const char* name, const char* when, double targetMB, const FaceRenderer& renderer)
{
    const double resident = residentMegabytes();
    std::printf("%s: resident memory %s %.0f MB (target <= %.0f: %s), of which cached samples %.1f MB (%d)\n", name,
        when, resident, targetMB, resident <= targetMB ? "met" : "missed", renderer.cachedBytes() / 1048576.0,
        renderer.cachedSampleCount());
    const HeapUse heap = heapUse();
    std::printf("%s: heap %s: %.1f MB in use, %.1f MB free inside it, %d heaps\n", name, when, heap.inUseMB,
        heap.freeMB, heap.heaps);
}

// The time from setting the filters to the browser having painted the families they leave: the model
// holds the new list and the update it posted has been painted. The median of the changes.
void measureChanges(AppState& state, BrowserView& browser, PaintWatch& watch, const char* name, const char* what,
    const QList<Filters>& changes)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    qsizetype shown = 0;
    for (const Filters& filters : changes) {
        state.browsing().setFilters(Filters());
        settle();
        const qsizetype expected = state.visibleFamilies().apply(filters, state.library().families(), true).size();
        watch.painted = false;
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = threadCpuMs();
        state.browsing().setFilters(filters);
        // The browser takes the change on the next turn of the event loop, and paints on the one after.
        while (browser.model()->rowCount() != expected && clock.elapsed() < 5000)
            QCoreApplication::processEvents();
        // A change that leaves the items on screen as they were paints nothing.
        for (int turn = 0; turn < 3 && !watch.painted; ++turn)
            QCoreApplication::processEvents();
        cpu.push_back(threadCpuMs() - cpuStart);
        wall.push_back(clock.nsecsElapsed() / 1e6);
        shown += browser.model()->rowCount();
    }
    state.browsing().setFilters(Filters());
    settle();
    const double median = percentile(wall, 0.5);
    std::printf("%s: %s shown in %.1f ms median (target < %.0f: %s), max %.1f ms; main thread CPU median %.1f ms; "
                "%lld families on average\n",
        name, what, median, kChangeTargetMs, median < kChangeTargetMs ? "met" : "missed",
        *std::max_element(wall.begin(), wall.end()), percentile(cpu, 0.5),
        static_cast<long long>(shown / std::max<qsizetype>(1, changes.size())));
}

void measure(AppState& state, FaceRenderer& renderer, Browsing::ViewMode mode, int step)
{
    const bool grid = mode == Browsing::ViewMode::grid;
    const char* name = grid ? "grid" : "list";
    state.browsing().setViewMode(mode);
    // The settings write the choice to disk on the next turn of the event loop; in the program that
    // happens long before a browser is built, so it stays out of the first paint.
    settle();

    QElapsedTimer clock;
    clock.start();
    const double cpuAtStart = threadCpuMs();
    BrowserView browser(BrowserParts::of(state), renderer);
    VirtualItemView& view = grid ? *browser.gridView() : *browser.listView();
    PaintWatch watch;
    view.viewport()->installEventFilter(&watch);
    browser.resize(1100, 800);
    browser.show();
    while (!watch.painted && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double firstPaintMs = clock.nsecsElapsed() / 1e6;
    const double firstPaintCpuMs = threadCpuMs() - cpuAtStart;
    const int realisedAtStart = view.realisedCount();
    while (!samplesShown(view) && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double samplesMs = clock.nsecsElapsed() / 1e6;

    int maxRealised = 0;
    const FrameTimes frames = scrollAt60Hz(
        *view.verticalScrollBar(), step, [&] { maxRealised = std::max(maxRealised, view.realisedCount()); });
    // At the bottom, wait for the last screen's samples: scrolling must have filled them in.
    QElapsedTimer settle;
    settle.start();
    while (!samplesShown(view) && settle.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double bottomSamplesMs = settle.nsecsElapsed() / 1e6;

    std::printf("%s: %lld families, %d columns, content %d px, viewport %d x %d\n", name,
        static_cast<long long>(browser.model()->rowCount()), view.columnCount(), view.contentHeight(),
        view.viewport()->width(), view.viewport()->height());
    std::printf(
        "%s: first paint %.1f ms (target < 100: %s), main thread CPU %.1f ms; samples on screen after %.1f ms\n", name,
        firstPaintMs, firstPaintMs < 100 ? "met" : "missed", firstPaintCpuMs, samplesMs);
    std::printf("%s: items realised %d at start, at most %d while scrolling; %d item widgets for %lld families\n", name,
        realisedAtStart, maxRealised, view.createdWidgetCount(), static_cast<long long>(browser.model()->rowCount()));
    const double p99 = percentile(frames.cpu, 0.99);
    std::printf("%s: %zu frames of %d px at 60 Hz, main thread per frame: CPU median %.2f ms, p99 %.2f ms "
                "(target < 8: %s), max %.2f ms; wall median %.2f ms, p99 %.2f ms\n",
        name, frames.cpu.size(), step, percentile(frames.cpu, 0.5), p99, p99 < 8 ? "met" : "missed",
        *std::max_element(frames.cpu.begin(), frames.cpu.end()), percentile(frames.wall, 0.5),
        percentile(frames.wall, 0.99));
    std::printf("%s: samples of the last screen shown %.1f ms after the scroll ended\n", name, bottomSamplesMs);
    reportMemory(name, "after the scroll", kScrolledMemoryTargetMB, renderer);

    // Changes of the filters, each from the unfiltered library: the state's filter pass, the browser
    // taking the new list and painting it.
    const auto searches = [](std::initializer_list<const char*> texts) {
        QList<Filters> changes;
        for (const char* text : texts) {
            Filters filters;
            filters.search = QString::fromLatin1(text);
            changes.append(filters);
        }
        return changes;
    };
    QList<Filters> classes;
    for (const FontClass fontClass : FontClasses::all) {
        Filters filters;
        filters.classes = { fontClass };
        classes.append(filters);
    }
    measureChanges(state, browser, watch, name, "one-letter search", searches({ "s", "a", "e", "o", "r", "i", "n" }));
    measureChanges(state, browser, watch, name, "three-letter search",
        searches({ "san", "ser", "ita", "bol", "mon", "son", "ara" }));
    measureChanges(state, browser, watch, name, "class filter", classes);

    // Idle as a user reading the screen: whatever the program lets go of when nothing happens.
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < kIdleMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    reportMemory(name, "after 30 s idle", kIdleMemoryTargetMB, renderer);
}

} // namespace

int main(int argc, char** argv)
{
    // As the program does before anything else.
    MemoryRelease::limitHeaps();
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::printf("BrowserBench: no temporary folder, nothing measured\n");
        return 1;
    }
    for (const char* variable : { "HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME" })
        qputenv(variable, QFile::encodeName(scratch.filePath(QString::fromLatin1(variable).toLower())));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // In the program the window has drawn text long before the browser's first paint; Qt's font
    // database loads at the first text, so that cost stays out of the figures.
    QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("Glyphora"));

    // The machine's faces; the enumeration also fills the resolver that the renderer asks.
    const FontIndexer::BuildResult real = FontIndexer::buildIndexWithCount();
    if (real.records.isEmpty()) {
        std::printf("BrowserBench: no fonts on this machine, nothing measured\n");
        return 1;
    }
    const QString storePath = scratch.filePath(QStringLiteral("index.sqlite"));
    const qsizetype realFaces = real.records.size();
    {
        // The synthetic records go once written: the program never holds a second copy of its library.
        const QList<FontRecord> records = syntheticLibrary(real.records);
        if (const std::optional<QString> error = writeIndexAsTheProgramDoes(storePath, records)) {
            std::printf("BrowserBench: cannot write the index (%s), nothing measured\n", qPrintable(*error));
            return 1;
        }
    }

    Settings settings(scratch.filePath(QStringLiteral("defaults.json")));
    AppState::Dependencies dependencies;
    dependencies.settings = &settings;
    dependencies.storePath = storePath;
    AppState state(dependencies);
    const RebuildWatch rebuild(state);
    QCoro::waitFor(state.library().load());
    if (rebuild.rebuilt() || state.library().families().size() != kFamilies) {
        const QByteArray reached = QByteArray::number(state.library().families().size());
        return scaleNotReached(
            "BrowserBench", "the load did not read the stored index back (" + reached + " families)");
    }
    state.browsing().setPreviewText(QString());

    FaceRenderer renderer;
    renderer.setResolver(
        [](const QString& postScriptName) { return PostScriptResolver::shared().resolve(postScriptName); });

    std::printf("BrowserBench: %lld faces in %lld families, copies of %lld real faces; %d threads, load average %s\n",
        static_cast<long long>(state.library().allRecords().size()),
        static_cast<long long>(state.library().families().size()), static_cast<long long>(realFaces),
        QThread::idealThreadCount(), loadAverage().constData());
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (only.isEmpty() || only == QStringLiteral("grid"))
        measure(state, renderer, Browsing::ViewMode::grid, 600);
    if (only.isEmpty() || only == QStringLiteral("list"))
        measure(state, renderer, Browsing::ViewMode::list, 1400);
    return 0;
}
