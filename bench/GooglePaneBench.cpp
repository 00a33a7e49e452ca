// The Google Fonts pane over a catalogue of 2,000 synthetic families, measured the way the program runs
// it: the catalogue read from its cache by the application state, each family's preview font a subset cut
// with HarfBuzz from one of the machine's fonts (the identification alphabet and the family's name) and
// put in the subset cache, read back and held in memory by the preview store, samples rendered off the
// main thread. No request leaves the process: the state's web client answers every request as offline.
//
// Prints: the median time of the pane's filter and order for one keystroke of a search typed letter by
// letter (target under 5 ms), for each order; the time from creating the pane to the first paint of its
// grid (target under 300 ms); items realised at start and at most while scrolling, against the items the
// viewport holds; main-thread time per frame while scrolling the grid and the list top to bottom at a
// steady 60 Hz pace (target p99 under 16 ms). HOME and the XDG folders point into a temporary folder for
// the whole run.
#include "BenchSupport.h"
#include "app/AppState.h"
#include "app/Browsing.h"
#include "app/GoogleFilter.h"
#include "app/GoogleFontsState.h"
#include "google/GoogleFontsCatalog.h"
#include "google/GooglePreviewStore.h"
#include "google/GoogleSubsets.h"
#include "platform/HttpClient.h"
#include "platform/Settings.h"
#include "render/FaceRenderer.h"
#include "ui/google/GoogleFontsView.h"
#include "ui/panes/VirtualItemView.h"

#include <QCoro/QCoroTask>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QSaveFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

#include <hb-subset.h>
#include <hb.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kFamilies = 2000;
constexpr int kKeystrokeRuns = 15;

// Every request fails at once, as without a network.
class OfflineClient final : public HttpClient {
public:
    QCoro::Task<Response> get(Request request) override
    {
        co_return Response::failed(Failure::hostNotFound, request.service);
    }
};

QStringList machineFonts()
{
    QStringList files;
    for (const char* folder : { "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation2",
             "/usr/share/fonts/truetype/crosextra", "/usr/share/fonts/truetype/freefont",
             "/usr/share/fonts/opentype/urw-base35" }) {
        const QDir dir(QString::fromLatin1(folder));
        for (const QString& name : dir.entryList({ QStringLiteral("*.ttf"), QStringLiteral("*.otf") }, QDir::Files))
            files.append(dir.filePath(name));
    }
    return files;
}

// The font's subset covering the text, as the CSS API would cut it; empty when HarfBuzz cannot.
QByteArray subsetOf(const QByteArray& font, const QString& text)
{
    hb_blob_t* blob = hb_blob_create(
        font.constData(), static_cast<unsigned>(font.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    QByteArray result;
    if (input) {
        hb_set_t* unicodes = hb_subset_input_unicode_set(input);
        for (const uint code : text.toUcs4())
            hb_set_add(unicodes, code);
        if (hb_face_t* subset = hb_subset_or_fail(face, input)) {
            hb_blob_t* bytes = hb_face_reference_blob(subset);
            unsigned length = 0;
            const char* data = hb_blob_get_data(bytes, &length);
            result = QByteArray(data, static_cast<qsizetype>(length));
            hb_blob_destroy(bytes);
            hb_face_destroy(subset);
        }
        hb_subset_input_destroy(input);
    }
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return result;
}

QList<GoogleFontFamily> syntheticCatalog()
{
    const QStringList categories { "Sans Serif", "Serif", "Display", "Handwriting", "Monospace" };
    const QStringList words { "Nova", "Grotesk", "Antiqua", "Mono", "Script", "Sans", "Serif", "Slab", "Display",
        "Rounded", "Condensed", "Book", "Text", "Titling", "Libre", "Open" };
    QList<GoogleFontFamily> catalog;
    for (int i = 0; i < kFamilies; ++i) {
        GoogleFontFamily family;
        family.family
            = QStringLiteral("%1 %2 %3")
                  .arg(words.at(i % words.size()), words.at((i / words.size()) % words.size()), QString::number(i));
        if (i % 10 == 0)
            family.displayName = family.family + QStringLiteral(" Display");
        family.category = categories.at(i % categories.size());
        family.popularity = (i * 7919) % kFamilies;
        family.trending = (i * 104729) % kFamilies;
        family.dateAdded = QStringLiteral("20%1-%2-01").arg(10 + i % 14).arg(1 + i % 12, 2, 10, QLatin1Char('0'));
        family.designers = { QStringLiteral("Designer %1").arg(i % 300), QStringLiteral("Studio %1").arg(i % 40) };
        for (int w = 0; w < 3 + i % 7; ++w)
            family.variants.append(QString::number(100 + 100 * w));
        family.isVariable = i % 4 == 0;
        catalog.append(family);
    }
    return catalog;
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

void keystrokes(const QList<GoogleFontFamily>& catalog, const QSet<QString>& installed)
{
    const QString typed = QStringLiteral("grotesk sans");
    for (const GoogleFilter::Sort sort : GoogleFilter::allSorts()) {
        std::vector<double> times;
        qsizetype kept = 0;
        for (int run = 0; run < kKeystrokeRuns; ++run) {
            for (qsizetype length = 1; length <= typed.size(); ++length) {
                GoogleFilter::Criteria criteria;
                criteria.query = typed.left(length);
                criteria.sort = sort;
                QElapsedTimer clock;
                clock.start();
                kept = GoogleFilter::shown(catalog, criteria, installed).size();
                times.push_back(clock.nsecsElapsed() / 1e6);
            }
        }
        const double median = percentile(times, 0.5);
        std::printf("shown per keystroke, %s order: median %.2f ms (target < 5: %s), p99 %.2f ms; %lld families "
                    "after \"%s\"\n",
            qPrintable(GoogleFilter::rawValue(sort)), median, median < 5 ? "met" : "missed", percentile(times, 0.99),
            static_cast<long long>(kept), qPrintable(typed));
    }
}

void scroll(AppState& state, FaceRenderer& renderer, Browsing::ViewMode mode, int step)
{
    const bool grid = mode == Browsing::ViewMode::grid;
    const char* name = grid ? "grid" : "list";
    state.browsing().setViewMode(mode);

    QElapsedTimer clock;
    clock.start();
    GoogleFontsView pane(GoogleParts::of(state), renderer);
    VirtualItemView& view = *pane.itemView();
    PaintWatch watch;
    view.viewport()->installEventFilter(&watch);
    pane.resize(1100, 800);
    pane.show();
    while (!watch.painted && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double firstPaintMs = clock.nsecsElapsed() / 1e6;
    const int realisedAtStart = view.realisedCount();
    const int itemHeight = view.itemRect(0).height();
    const int fitting
        = view.columnCount() * ((view.viewport()->height() + itemHeight - 1) / std::max(1, itemHeight) + 1);

    int maxRealised = 0;
    const FrameTimes frames = scrollAt60Hz(
        *view.verticalScrollBar(), step, [&] { maxRealised = std::max(maxRealised, view.realisedCount()); });

    std::printf("%s: %lld families, %d columns, content %d px, viewport %d x %d\n", name,
        static_cast<long long>(pane.shown().size()), view.columnCount(), view.contentHeight(), view.viewport()->width(),
        view.viewport()->height());
    if (grid)
        std::printf(
            "grid: first paint %.1f ms (target < 300: %s)\n", firstPaintMs, firstPaintMs < 300 ? "met" : "missed");
    std::printf("%s: items realised %d at start, at most %d while scrolling, for %d that the viewport holds; %d item "
                "widgets made\n",
        name, realisedAtStart, maxRealised, fitting, view.createdWidgetCount());
    const double p99 = percentile(frames.cpu, 0.99);
    std::printf("%s: %zu frames of %d px at 60 Hz, main thread per frame: CPU median %.2f ms, p99 %.2f ms "
                "(target < 16: %s), max %.2f ms; wall median %.2f ms, p99 %.2f ms\n",
        name, frames.cpu.size(), step, percentile(frames.cpu, 0.5), p99, p99 < 16 ? "met" : "missed",
        *std::max_element(frames.cpu.begin(), frames.cpu.end()), percentile(frames.wall, 0.5),
        percentile(frames.wall, 0.99));
    std::printf("%s: preview fonts held %lld; resident memory %.0f MB\n", name,
        static_cast<long long>(state.google().googlePreviews().descriptors().size()), residentMegabytes());
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::printf("GooglePaneBench: no temporary folder, nothing measured\n");
        return 1;
    }
    for (const char* variable : { "HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME" })
        qputenv(variable, QFile::encodeName(scratch.filePath(QString::fromLatin1(variable).toLower())));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("Glyphora"));

    const QStringList fonts = machineFonts();
    QList<QByteArray> sources;
    for (const QString& file : fonts) {
        QFile source(file);
        if (source.open(QIODevice::ReadOnly))
            sources.append(source.readAll());
    }
    if (sources.isEmpty()) {
        std::printf("GooglePaneBench: no fonts on this machine, nothing measured\n");
        return 1;
    }

    // The catalogue in its cache, fresh, and a subset per family in the subset cache.
    const QList<GoogleFontFamily> catalog = syntheticCatalog();
    QDir().mkpath(QFileInfo(GoogleFontsCatalog::cacheFilePath()).path());
    QSaveFile cache(GoogleFontsCatalog::cacheFilePath());
    if (!cache.open(QIODevice::WriteOnly) || cache.write(GoogleFontsCatalog::encodeCache(catalog)) < 0
        || !cache.commit()) {
        std::printf("GooglePaneBench: cannot write the catalogue cache, nothing measured\n");
        return 1;
    }
    QElapsedTimer cutting;
    cutting.start();
    int cut = 0;
    for (int i = 0; i < catalog.size(); ++i) {
        const QByteArray subset
            = subsetOf(sources.at(i % sources.size()), GooglePreviewStore::previewText(catalog.at(i)));
        const std::optional<QString> file = GoogleSubsets::cacheFile(catalog.at(i).family);
        QFile out(file.value_or(QString()));
        if (!subset.isEmpty() && file && out.open(QIODevice::WriteOnly) && out.write(subset) == subset.size())
            ++cut;
    }
    std::printf("GooglePaneBench: %d families, %d preview subsets cut from %lld machine fonts in %.0f ms; %d threads\n",
        kFamilies, cut, static_cast<long long>(sources.size()), cutting.nsecsElapsed() / 1e6,
        QThread::idealThreadCount());

    Settings settings(scratch.filePath(QStringLiteral("defaults.json")));
    AppState::Dependencies dependencies;
    dependencies.settings = &settings;
    dependencies.storePath = scratch.filePath(QStringLiteral("index.sqlite"));
    dependencies.httpClient = std::make_shared<OfflineClient>();
    AppState state(dependencies);
    QCoro::waitFor(state.google().loadGoogleCatalog(false));
    if (state.google().googleCatalog().size() != kFamilies) {
        std::printf("GooglePaneBench: the catalogue did not load (%lld families), nothing measured\n",
            static_cast<long long>(state.google().googleCatalog().size()));
        return 1;
    }
    state.browsing().setPreviewText(QString());

    keystrokes(state.google().googleCatalog(), state.google().googleInstalledFamilies());
    FaceRenderer renderer;
    scroll(state, renderer, Browsing::ViewMode::grid, 600);
    scroll(state, renderer, Browsing::ViewMode::list, 1400);
    return 0;
}
