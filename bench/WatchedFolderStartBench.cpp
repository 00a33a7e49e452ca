// The real program (build/src/glyphora, offscreen unless GLYPHORA_BENCH_PLATFORM names another Qt
// platform) started over a watched folder of 20,000 font files, as a designer keeps them: renamed copies
// of the fonts installed here of at most 200 KB (RenamedFontCopies.h), made once into build/bench-data
// (about 1.5 GB) and reused. Each start runs in a throw-away home whose "watched-folders.json" lists that
// folder; the system's own fonts are seen as on any machine. The program reports its milestones through
// GLYPHORA_STARTUP_TRACE (src/ui/diagnostics/StartupTrace.h) on the monotonic clock, which this program also reads when
// it starts it.
//
// Rows, each with its target:
//   first start (no index) to a usable list (families on screen), < 8 s;
//   second start to the families on screen, median of three, < 1 s;
//   resident memory 20 s after a second start, ≤ 200 MiB;
//   quit (SIGTERM, the desktop's quit at logout) at a random moment of a start, 50 tries (first and
//   second starts in turn): no crash, exit status 0 within 2 s (a quit that comes before the program has
//   caught the signal, its libraries still loading, ends it by the signal and is counted apart);
//   first start with the system's fonts alone, peak resident memory once the program is idle, ≤ 80 MiB.
// Beside the second starts, the processor time the program used in their first 6 s (every thread, median of
// three); GLYPHORA_BENCH_BASELINE names an earlier build of the program, whose second starts then run in
// turn with these, in a home of its own, and whose figure is printed beside. With an earlier build named,
// first starts also run in turn with its own, each in a fresh home (GLYPHORA_BENCH_FIRST_PAIRS pairs, 3 by
// default): the time to the list and the processor time until the program rests, pair by pair and median.
// GLYPHORA_BENCH_QUIT_TRIES changes the number of tries, GLYPHORA_BENCH_FILES the number of files, and
// GLYPHORA_BENCH_PROGRAM names another build of the program (the sanitizer build, for instance), and
// GLYPHORA_BENCH_KEEP keeps the homes (with each run's output) for a look afterwards.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include "BenchSupport.h"
#include "ProgramRuns.h"
#include "RenamedFontCopies.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <vector>

extern char** environ;

using namespace ProgramRuns;

namespace {

constexpr int kDefaultFiles = 20000;
constexpr int kDefaultQuitTries = 50;
constexpr int kDefaultFirstPairs = 3;
constexpr qint64 kSourceMaxBytes = 200 * 1024;
constexpr double kCpuSpanMs = 6000;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString program = programToMeasure();
    if (!QFileInfo(program).isExecutable()) {
        std::printf("WatchedFolderStartBench: no program at %s, nothing measured\n", qPrintable(program));
        return 1;
    }
    const int files = countSetting("GLYPHORA_BENCH_FILES", kDefaultFiles);
    const int tries = countSetting("GLYPHORA_BENCH_QUIT_TRIES", kDefaultQuitTries);
    const QString watched = buildFolder() + QStringLiteral("/bench-data/watched-%1").arg(files);
    QElapsedTimer making;
    making.start();
    const QStringList sources = RenamedFontCopies::sourceFonts({ QStringLiteral("/usr/share/fonts") }, kSourceMaxBytes);
    if (RenamedFontCopies::make(watched, sources, files) != files) {
        std::printf(
            "WatchedFolderStartBench: cannot make %d font files in %s, nothing measured\n", files, qPrintable(watched));
        return 1;
    }
    const QString label
        = QStringLiteral("watched folder, %L1 files:").arg(files).replace(QChar(0xA0), QLatin1Char(','));
    std::printf("WatchedFolderStartBench: %d renamed copies of %lld installed fonts in %s (ready in %.1f s), "
                "%d threads, load average %s\n",
        files, static_cast<long long>(sources.size()), qPrintable(watched), making.nsecsElapsed() / 1e9,
        QThread::idealThreadCount(), loadAverage().constData());
    std::fflush(stdout);

    QTemporaryDir scratch;
    scratch.setAutoRemove(qEnvironmentVariableIsEmpty("GLYPHORA_BENCH_KEEP"));
    if (!scratch.isValid()) {
        std::printf("WatchedFolderStartBench: no temporary folder, nothing measured\n");
        return 1;
    }

    // First start: no index, no fontconfig cache of the folder.
    const Home home = Home::make(scratch.filePath(QStringLiteral("home")), watched);
    {
        Run run(program, home);
        const std::optional<double> usable = run.waitFor("families-on-screen");
        const QByteArray load = loadAverage();
        if (usable)
            std::printf("%s first start to a usable list %.2f s (target < 8 s: %s), load average %s\n",
                qPrintable(label), *usable / 1e3, verdict(*usable < 8000), load.constData());
        else
            std::printf("%s first start to a usable list: no families shown (target < 8 s: missed), %s\n",
                qPrintable(label), run.status() ? qPrintable(describe(*run.status())) : "still running");
        const std::optional<double> loaded = run.waitFor("load-finished");
        // The fingerprints and whatever else runs after the load are left to finish, as a user would.
        run.waitUntilIdle();
        std::printf("  first start: load finished after %.2f s; idle after %.1f s, %.0f MiB resident, peak %.0f MiB\n",
            loaded.value_or(-1) / 1e3, (monotonicMs() - run.startedAt()) / 1e3, run.residentMiB(),
            run.peakResidentMiB());
        run.quit();
    }
    std::fflush(stdout);

    // The earlier build, when one is named, over a home of its own that its own first start indexes.
    const QString baseline = qEnvironmentVariable("GLYPHORA_BENCH_BASELINE");
    const Home baselineHome = Home::make(scratch.filePath(QStringLiteral("home-baseline")), watched);
    if (!baseline.isEmpty()) {
        Run run(baseline, baselineHome);
        run.waitFor("load-finished");
        run.waitUntilIdle();
        run.quit();
    }
    std::vector<double> baselineCpu;

    // First starts in turn with the earlier build's, the earlier one first in each pair.
    if (!baseline.isEmpty()) {
        const int pairs = countSetting("GLYPHORA_BENCH_FIRST_PAIRS", kDefaultFirstPairs);
        std::vector<double> listed[2];
        std::vector<double> used[2];
        for (int i = 0; i < pairs; ++i) {
            for (int which = 0; which < 2; ++which) {
                const Home fresh
                    = Home::make(scratch.filePath(QStringLiteral("first-%1-%2").arg(which).arg(i)), watched);
                Run run(which == 0 ? baseline : program, fresh);
                listed[which].push_back(run.waitFor("families-on-screen").value_or(kMilestoneLimitMs));
                run.waitFor("load-finished");
                run.waitUntilIdle();
                used[which].push_back(run.cpuSeconds());
                run.quit();
                if (scratch.autoRemove())
                    QDir(fresh.root).removeRecursively();
            }
            std::printf("  first starts, pair %d: the earlier build to the list %.2f s, %.2f s of processor time; "
                        "this build %.2f s, %.2f s; load average %s\n",
                i + 1, listed[0].back() / 1e3, used[0].back(), listed[1].back() / 1e3, used[1].back(),
                loadAverage().constData());
            std::fflush(stdout);
        }
        if (pairs > 0)
            std::printf("%s first start beside the build at %s, median of %d pairs: to the list %.2f s against "
                        "%.2f s (%+.2f s), processor time until it rests %.2f s against %.2f s (%+.1f %%)\n",
                qPrintable(label), qPrintable(baseline), pairs, median(listed[1]) / 1e3, median(listed[0]) / 1e3,
                (median(listed[1]) - median(listed[0])) / 1e3, median(used[1]), median(used[0]),
                (median(used[1]) / median(used[0]) - 1) * 100);
        std::fflush(stdout);
    }

    // Second starts over the index and the caches the first one left.
    std::vector<double> shown;
    std::vector<double> painted;
    std::vector<double> cpu;
    double memory = 0;
    QByteArray memoryLoad;
    std::vector<double> loadedTimes;
    for (int i = 0; i < 3; ++i) {
        if (!baseline.isEmpty()) {
            Run run(baseline, baselineHome);
            baselineCpu.push_back(run.cpuSecondsAt(kCpuSpanMs));
            run.waitUntilIdle();
            run.quit();
        }
        Run run(program, home);
        const std::optional<double> families = run.waitFor("families-on-screen");
        shown.push_back(families.value_or(kMilestoneLimitMs));
        cpu.push_back(run.cpuSecondsAt(kCpuSpanMs));
        painted.push_back(run.waitFor("window-painted").value_or(kMilestoneLimitMs));
        const std::optional<double> loaded = run.waitFor("load-finished");
        loadedTimes.push_back(loaded.value_or(kMilestoneLimitMs));
        if (i == 2) {
            const double at = run.startedAt() + 20'000;
            while (monotonicMs() < at)
                QThread::msleep(50);
            memory = run.residentMiB();
            memoryLoad = loadAverage();
        }
        run.waitUntilIdle();
        run.quit();
    }
    const double second = median(shown);
    std::printf("%s second start to families on screen %.2f s median of 3 (target < 1 s: %s), load average %s\n",
        qPrintable(label), second / 1e3, verdict(second < 1000), loadAverage().constData());
    std::printf("%s second start to the window's first paint %.2f s median of 3, load average %s\n", qPrintable(label),
        median(painted) / 1e3, loadAverage().constData());
    std::printf("  second starts: window painted %.2f / %.2f / %.2f s, families on screen %.2f / %.2f / %.2f s, "
                "load finished %.2f / %.2f / %.2f s\n",
        painted[0] / 1e3, painted[1] / 1e3, painted[2] / 1e3, shown[0] / 1e3, shown[1] / 1e3, shown[2] / 1e3,
        loadedTimes[0] / 1e3, loadedTimes[1] / 1e3, loadedTimes[2] / 1e3);
    std::printf("%s processor time in the first %.0f s of a second start %.2f s median of 3 (%.2f / %.2f / %.2f s)",
        qPrintable(label), kCpuSpanMs / 1e3, median(cpu), cpu[0], cpu[1], cpu[2]);
    if (!baselineCpu.empty())
        std::printf(", the build at %s %.2f s (%.2f / %.2f / %.2f s), %+.1f %%", qPrintable(baseline),
            median(baselineCpu), baselineCpu[0], baselineCpu[1], baselineCpu[2],
            (median(cpu) / median(baselineCpu) - 1) * 100);
    std::printf(", load average %s\n", loadAverage().constData());
    std::printf("%s resident memory 20 s after a second start %.0f MiB (target ≤ 200 MiB: %s), load average %s\n",
        qPrintable(label), memory, verdict(memory <= 200), memoryLoad.constData());
    std::fflush(stdout);

    // Quitting at any moment: first starts (each in a fresh home) and second starts in turn.
    const double firstSpan = 8000;
    const double secondSpan = std::max(1000.0, median(loadedTimes) + 1000);
    int crashes = 0, otherEnds = 0, slow = 0, beforeCatching = 0;
    std::vector<double> exits;
    QStringList details;
    for (int i = 0; i < tries; ++i) {
        const bool first = i % 2 == 0;
        const Home tryHome = first ? Home::make(scratch.filePath(QStringLiteral("try-%1").arg(i)), watched) : home;
        const double after = QRandomGenerator::global()->bounded(first ? firstSpan : secondSpan);
        Run run(program, tryHome);
        while (monotonicMs() - run.startedAt() < after)
            QThread::msleep(5);
        const std::optional<double> exit = run.quit();
        const int status = run.status().value_or(0);
        if (!exit) {
            ++slow;
            details.append(QStringLiteral("%1 start, quit at %2 s: still running 10 s later")
                               .arg(first ? QStringLiteral("first") : QStringLiteral("second"))
                               .arg(after / 1e3, 0, 'f', 2));
            continue;
        }
        exits.push_back(*exit);
        const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // A quit that comes while the system still loads the program's libraries ends it at once, as it
        // ends any process that has not run its own code yet: nothing was begun, so nothing is at stake.
        const bool endedBeforeCatching = !run.quitWasCaught() && WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
        if (endedBeforeCatching)
            ++beforeCatching;
        else if (isCrash(status))
            ++crashes;
        else if (!clean)
            ++otherEnds;
        if (*exit > 2000)
            ++slow;
        if ((!clean && !endedBeforeCatching) || *exit > 2000)
            details.append(QStringLiteral("%1 start, quit at %2 s: %3 after %4 s (output in %5)")
                               .arg(first ? QStringLiteral("first") : QStringLiteral("second"))
                               .arg(after / 1e3, 0, 'f', 2)
                               .arg(describe(status))
                               .arg(*exit / 1e3, 0, 'f', 2)
                               .arg(tryHome.log()));
        if (first && clean && scratch.autoRemove())
            QDir(tryHome.root).removeRecursively();
    }
    const double slowest = exits.empty() ? 0 : *std::max_element(exits.begin(), exits.end());
    const bool quitMet = crashes == 0 && otherEnds == 0 && slow == 0;
    std::printf("%s quit at any moment of a start, %d tries: %d crashes, %d other exits, %d slower than 2 s, "
                "slowest exit %.2f s, median %.2f s (target no crash, exit 0 within 2 s: %s), load average %s\n",
        qPrintable(label), tries, crashes, otherEnds, slow, slowest / 1e3, median(exits) / 1e3, verdict(quitMet),
        loadAverage().constData());
    if (beforeCatching > 0)
        std::printf("    %d of the tries quit before the program's own code ran (its libraries still loading): "
                    "ended at once by the signal, as any process is\n",
            beforeCatching);
    for (const QString& detail : std::as_const(details))
        std::printf("    %s\n", qPrintable(detail));
    std::fflush(stdout);

    // The system's fonts alone, first start.
    {
        const Home plain = Home::make(scratch.filePath(QStringLiteral("system-only")), std::nullopt);
        Run run(program, plain);
        const std::optional<double> usable = run.waitFor("families-on-screen");
        run.waitFor("load-finished");
        run.waitUntilIdle();
        const double peak = run.peakResidentMiB();
        std::printf("system fonts only: first start to a usable list %.2f s, peak resident memory %.0f MiB once idle "
                    "(target ≤ 80 MiB: %s), load average %s\n",
            usable.value_or(-1) / 1e3, peak, verdict(peak <= 80), loadAverage().constData());
        run.quit();
    }
    return 0;
}
