// The real program (build/src/glyphora, offscreen unless GLYPHORA_BENCH_PLATFORM names another Qt
// platform) started over 20,000 fonts in the user's fonts folder (~/.local/share/fonts), renamed copies of
// the fonts installed here of at most 200 KB (RenamedFontCopies.h), spread over many folders as a designer
// keeps them. The copies are made once into build/bench-data and copied for each run; every home links
// them, so what is done to the files is done for every build measured.
//
// Rows: second starts to the window's first paint, as they are, after `chmod -R` of every font (their
// status-change times move, not a byte), the starts after those with nothing changed since (the times stay
// past the caches' for good), and after 500 fonts were rewritten in place while the program was
// closed (their folders' caches no longer speak for them). The window shows what the index holds whatever
// the font caches need: each row's target is a paint no later than 0.05 s after the plain second start's,
// and, when GLYPHORA_BENCH_BASELINE names an earlier build, than that build's in the same row, the two
// started in turn, back to back. Each start also gives the processor time the program used until it rested
// (every thread, not its cache writers), beside the earlier build's.
//
// GLYPHORA_BENCH_FILES changes the number of files, GLYPHORA_BENCH_PAIRS the starts of each row (4),
// GLYPHORA_BENCH_PROGRAM names another build of the program, GLYPHORA_BENCH_KEEP keeps the homes.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "ProgramRuns.h"
#include "RenamedFontCopies.h"

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

using namespace ProgramRuns;

namespace {

constexpr int kDefaultFiles = 20000;
constexpr int kDefaultPairs = 4;
constexpr int kFilesPerFolder = 5;
constexpr int kRewritten = 500;
constexpr qint64 kSourceMaxBytes = 200 * 1024;
constexpr double kAllowedMs = 50;

// The copies, five to a folder, in a fresh folder of the run: what the rows do to them never reaches the
// copies kept for later runs.
bool spread(const QString& made, const QString& target)
{
    QStringList files;
    QDirIterator it(made, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!QFileInfo(file).fileName().startsWith(QLatin1Char('.')))
            files.append(file);
    }
    files.sort();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString folder = target + QStringLiteral("/part%1").arg(i / kFilesPerFolder, 5, 10, QLatin1Char('0'));
        if (!QDir().mkpath(folder)
            || !QFile::copy(files.at(i), folder + QLatin1Char('/') + QFileInfo(files.at(i)).fileName()))
            return false;
    }
    return !files.isEmpty();
}

// The same files in the home's fonts folder, hard links of the run's copies.
bool linkInto(const QString& copies, const Home& home)
{
    const QString fonts = home.dataHome() + QStringLiteral("/fonts");
    QDirIterator it(copies, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString linked = fonts + file.mid(copies.size());
        if (!QDir().mkpath(QFileInfo(linked).path())
            || ::link(QFile::encodeName(file).constData(), QFile::encodeName(linked).constData()) != 0)
            return false;
    }
    return true;
}

QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

// Every file's mode changed, as `chmod -R` does: the group's write bit given or taken.
void changeModes(const QStringList& files)
{
    for (const QString& file : files) {
        struct stat status { };
        if (::stat(QFile::encodeName(file).constData(), &status) == 0)
            ::chmod(QFile::encodeName(file).constData(), ((status.st_mode & 07777) ^ S_IWGRP) | S_IRUSR);
    }
}

// The same 500 files rewritten in place, each turn with the bytes of other files.
void rewrite(const QStringList& files, int turn)
{
    QRandomGenerator random(7);
    QStringList chosen, donors;
    for (int i = 0; i < kRewritten && files.size() > 2 * kRewritten; ++i) {
        chosen.append(files.at(random.bounded(files.size())));
        donors.append(files.at(random.bounded(files.size())));
    }
    for (qsizetype i = 0; i < chosen.size(); ++i) {
        QFile donor(donors.at((i + turn) % donors.size()));
        if (!donor.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = donor.readAll();
        QFile file(chosen.at(i));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }
}

struct Start {
    double paintMs = 0;
    double cpuSeconds = 0;
};

// A start until the families are on screen and the program rests, then quit: the milliseconds to the first
// paint and the processor time used.
Start startOf(const QString& program, const Home& home)
{
    Run run(program, home);
    const double painted = run.waitFor("window-painted").value_or(kMilestoneLimitMs);
    run.waitFor("families-on-screen");
    run.waitUntilIdle();
    const double cpu = run.cpuSeconds();
    run.quit();
    return { painted, cpu };
}

struct Row {
    std::vector<double> program;
    std::vector<double> baseline;
    std::vector<double> programCpu;
    std::vector<double> baselineCpu;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString program = programToMeasure();
    if (!QFileInfo(program).isExecutable()) {
        std::printf("UserFolderStartBench: no program at %s, nothing measured\n", qPrintable(program));
        return 1;
    }
    const QString baseline = qEnvironmentVariable("GLYPHORA_BENCH_BASELINE");
    const int files = countSetting("GLYPHORA_BENCH_FILES", kDefaultFiles);
    const int pairs = countSetting("GLYPHORA_BENCH_PAIRS", kDefaultPairs);
    const QString made = buildFolder() + QStringLiteral("/bench-data/watched-%1").arg(files);
    const QStringList sources = RenamedFontCopies::sourceFonts({ QStringLiteral("/usr/share/fonts") }, kSourceMaxBytes);
    if (RenamedFontCopies::make(made, sources, files) != files) {
        std::printf(
            "UserFolderStartBench: cannot make %d font files in %s, nothing measured\n", files, qPrintable(made));
        return 1;
    }
    QTemporaryDir scratch;
    scratch.setAutoRemove(qEnvironmentVariableIsEmpty("GLYPHORA_BENCH_KEEP"));
    const QString copies = scratch.filePath(QStringLiteral("fonts"));
    QElapsedTimer preparing;
    preparing.start();
    const Home home = Home::make(scratch.filePath(QStringLiteral("home")), std::nullopt);
    const Home baselineHome = Home::make(scratch.filePath(QStringLiteral("home-baseline")), std::nullopt);
    if (!scratch.isValid() || !spread(made, copies) || !linkInto(copies, home)
        || (!baseline.isEmpty() && !linkInto(copies, baselineHome))) {
        std::printf("UserFolderStartBench: cannot lay the fonts out in %s, nothing measured\n", qPrintable(copies));
        return 1;
    }
    const QStringList fonts = filesUnder(copies);
    std::printf("UserFolderStartBench: %lld fonts in %d folders of the user's fonts folder (ready in %.1f s), %d "
                "threads, load average %s\n",
        static_cast<long long>(fonts.size()), int((fonts.size() + kFilesPerFolder - 1) / kFilesPerFolder),
        preparing.nsecsElapsed() / 1e9, QThread::idealThreadCount(), loadAverage().constData());
    std::fflush(stdout);

    // First starts: each build indexes its own home, and fontconfig's caches are written for it.
    for (const auto& [which, where] : { std::pair { program, home }, { baseline, baselineHome } }) {
        if (which.isEmpty())
            continue;
        Run run(which, where);
        run.waitFor("load-finished");
        run.waitUntilIdle();
        run.quit();
    }

    const auto measure = [&](const char* label, const std::function<void(int)>& before) {
        Row row;
        for (int i = 0; i < pairs; ++i) {
            if (!baseline.isEmpty()) {
                before(2 * i);
                const Start earlier = startOf(baseline, baselineHome);
                row.baseline.push_back(earlier.paintMs);
                row.baselineCpu.push_back(earlier.cpuSeconds);
            }
            before(2 * i + 1);
            const Start start = startOf(program, home);
            row.program.push_back(start.paintMs);
            row.programCpu.push_back(start.cpuSeconds);
            if (!baseline.isEmpty())
                std::printf("  %s, pair %d: window painted %.3f s, processor %.2f s (earlier build %.3f s, %.2f s)\n",
                    label, i + 1, row.program.back() / 1e3, start.cpuSeconds, row.baseline.back() / 1e3,
                    row.baselineCpu.back());
            else
                std::printf("  %s, start %d: window painted %.3f s, processor %.2f s\n", label, i + 1,
                    row.program.back() / 1e3, start.cpuSeconds);
            std::fflush(stdout);
        }
        return row;
    };
    const Row plain = measure("second start", [](int) {});
    const Row modes = measure("after chmod -R", [&fonts](int) { changeModes(fonts); });
    const Row laterModes = measure("again after chmod -R", [](int) {});
    const Row rewritten = measure("after 500 rewritten", [&fonts](int turn) { rewrite(fonts, turn); });

    const double reference = median(plain.program);
    for (const auto& [label, row] : { std::pair { "second start", &plain }, { "after chmod -R of every font", &modes },
             { "starting again after that chmod -R", &laterModes },
             { "after 500 fonts rewritten while closed", &rewritten } }) {
        const double paint = median(row->program);
        std::printf("user's fonts folder, %lld fonts: %s to the window's first paint %.3f s median of %d",
            static_cast<long long>(fonts.size()), label, paint / 1e3, pairs);
        if (!baseline.isEmpty()) {
            const double earlier = median(row->baseline);
            std::printf(", earlier build %.3f s (target no later by more than 0.05 s: %s)", earlier / 1e3,
                verdict(paint <= earlier + kAllowedMs));
        }
        std::printf(" (target within 0.05 s of a plain second start: %s); processor until it rests %.2f s median",
            verdict(paint <= reference + kAllowedMs), median(row->programCpu));
        if (!baseline.isEmpty())
            std::printf(", earlier build %.2f s", median(row->baselineCpu));
        std::printf(", load average %s\n", loadAverage().constData());
    }
    return 0;
}
