// The inspector column while the selection steps through the library, measured the way the program runs
// it: the main window offscreen over a stored index of the machine's fonts (the Debian set that
// `make bench` installs), the arrow-key stepping of Browsing::step moving the selection one family at a
// time, samples rendered off the main thread.
//
// Prints, for 300 steps at the pace of a held arrow key (one step every 33 ms): the main thread's time
// per switch (the step and the events it raises, CPU median and p99; target p99 under 12 ms), the widgets
// the inspector made per switch, and the same switch with the column hidden, which shows the inspector's
// share of the cost. HOME and the XDG folders point into a temporary folder for the whole run, so the
// user's own index, settings and activations are never read or written.
#include "BenchSupport.h"
#include "app/AppState.h"
#include "app/Browsing.h"
#include "app/LibraryState.h"
#include "app/Stepping.h"
#include "core/FontIndexStore.h"
#include "core/FontIndexer.h"
#include "platform/PostScriptResolver.h"
#include "platform/Settings.h"
#include "platform/SystemColorScheme.h"
#include "render/FaceRenderer.h"
#include "ui/inspector/InspectorContent.h"
#include "ui/inspector/InspectorView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/RootView.h"

#include <QCoro/QCoroTask>

#include <QApplication>
#include <QChildEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <vector>

namespace {

constexpr int kSteps = 300;
constexpr qint64 kStepPaceNs = 33'000'000;
constexpr double kTargetP99Ms = 12;

// Every widget given a parent while it watches: the widgets a switch makes (each is parented once, or
// more when it moves, hence the set).
struct WidgetWatch final : QObject {
    QList<QPointer<QWidget>> seen;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType())
                seen.append(QPointer<QWidget>(static_cast<QWidget*>(child)));
        }
        return false;
    }
    int madeInside(const QWidget* root)
    {
        QSet<QWidget*> distinct;
        for (const QPointer<QWidget>& widget : std::as_const(seen)) {
            if (widget && (widget == root || root->isAncestorOf(widget)))
                distinct.insert(widget);
        }
        seen.clear();
        return static_cast<int>(distinct.size());
    }
};

struct Figures : FrameTimes {
    std::vector<double> widgets;
};

Figures step(AppState& state, const QWidget& inspector, WidgetWatch& watch)
{
    Figures figures;
    for (int i = 0; i < kSteps; ++i) {
        watch.seen.clear();
        const qint64 spent = timeFrame(figures, [&] {
            state.stepping().step(1);
            QCoreApplication::processEvents();
            // What the event loop would delete on its way round (the benchmark runs none of its own).
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        figures.widgets.push_back(watch.madeInside(&inspector));
        // The samples of this step arrive while the key repeats.
        QElapsedTimer pause;
        pause.start();
        while (pause.nsecsElapsed() < kStepPaceNs - spent) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    return figures;
}

void print(const char* name, const Figures& figures, bool target)
{
    const double p99 = percentile(figures.cpu, 0.99);
    std::printf("%s: main thread per switch: CPU median %.2f ms, p99 %.2f ms", name, percentile(figures.cpu, 0.5), p99);
    if (target)
        std::printf(" (target < %.0f: %s)", kTargetP99Ms, p99 < kTargetP99Ms ? "met" : "missed");
    std::printf(", max %.2f ms; wall median %.2f ms, p99 %.2f ms\n",
        *std::max_element(figures.cpu.begin(), figures.cpu.end()), percentile(figures.wall, 0.5),
        percentile(figures.wall, 0.99));
    std::printf("%s: inspector widgets made per switch: median %.0f, p99 %.0f, max %.0f\n", name,
        percentile(figures.widgets, 0.5), percentile(figures.widgets, 0.99),
        *std::max_element(figures.widgets.begin(), figures.widgets.end()));
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::printf("InspectorBench: no temporary folder, nothing measured\n");
        return 1;
    }
    for (const char* variable : { "HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME" })
        qputenv(variable, QFile::encodeName(scratch.filePath(QString::fromLatin1(variable).toLower())));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("Glyphora"));

    // The machine's faces, stored as the program would have stored them, so the load reads them back.
    const FontIndexer::BuildResult real = FontIndexer::buildIndexWithCount();
    if (real.records.isEmpty()) {
        std::printf("InspectorBench: no fonts on this machine, nothing measured\n");
        return 1;
    }
    const QString storePath = scratch.filePath(QStringLiteral("index.sqlite"));
    if (const std::optional<QString> error = writeIndexAsTheProgramDoes(storePath, real.records, real.faceIndices)) {
        std::printf("InspectorBench: cannot write the index (%s), nothing measured\n", qPrintable(*error));
        return 1;
    }

    Settings settings(scratch.filePath(QStringLiteral("defaults.json")));
    AppState::Dependencies dependencies;
    dependencies.settings = &settings;
    dependencies.storePath = storePath;
    AppState state(dependencies);
    const RebuildWatch rebuild(state);
    FaceRenderer renderer;
    renderer.setResolver(
        [](const QString& postScriptName) { return PostScriptResolver::shared().resolve(postScriptName); });
    SystemColorScheme scheme;
    MainWindow window(state, settings, scheme, renderer);
    window.show();
    // The window's own load; then the first frames settle.
    QElapsedTimer settle;
    settle.start();
    while ((state.library().families().isEmpty() || state.library().isIndexing()) && settle.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    // The stored records read back, not a rebuild: a rebuild would still be running beside the switches.
    if (rebuild.rebuilt() || state.library().isIndexing()
        || state.library().allRecords().size() != real.records.size()) {
        const QByteArray reached = QByteArray::number(state.library().allRecords().size());
        return scaleNotReached("InspectorBench", "the load did not read the stored index back (" + reached + " faces)");
    }
    std::printf(
        "InspectorBench: %lld faces in %lld families; %d steps, one every %lld ms; %d threads, load average %s\n",
        static_cast<long long>(state.library().allRecords().size()),
        static_cast<long long>(state.library().families().size()), kSteps,
        static_cast<long long>(kStepPaceNs / 1'000'000), QThread::idealThreadCount(), loadAverage().constData());

    WidgetWatch watch;
    app.installEventFilter(&watch);
    InspectorView& inspector = *window.inspector();
    const Figures shown = step(state, inspector, watch);
    print("inspector shown", shown, true);
    std::printf("inspector shown: %d widgets in the column after the last switch\n",
        inspector.content() ? static_cast<int>(inspector.content()->findChildren<QWidget*>().size()) : 0);

    window.rootView()->setShowInspector(false);
    QCoreApplication::processEvents();
    const Figures hidden = step(state, inspector, watch);
    print("inspector hidden", hidden, false);
    app.removeEventFilter(&watch);
    return 0;
}
