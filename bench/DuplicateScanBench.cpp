// The duplicate scan over every font file under /usr/share/fonts: its hashing stage against sha256sum
// run as as many processes as the scan has threads, on the same list, both with the files in the page
// cache (best of 3 each). Target: the scan hashes at least 80 % as fast. Then one full scan, timed.
#include "library/DuplicateScanner.h"
#include "platform/WorkPools.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThreadPool>

#include <cstdio>
#include <functional>

namespace {

constexpr double kTargetRatio = 0.80;
constexpr int kRuns = 3;
// Files per sha256sum process: enough to pay each start-up once per batch, few enough to keep all
// processes busy to the end.
constexpr int kFilesPerProcess = 32;

double bestOf(int runs, const std::function<bool()>& work)
{
    double best = -1;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (!work())
            return -1;
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (best < 0 || seconds < best)
            best = seconds;
    }
    return best;
}

bool sha256sum(const QStringList& files, int processes)
{
    QProcess xargs;
    xargs.setStandardOutputFile(QProcess::nullDevice());
    xargs.start(QStringLiteral("xargs"),
        { QStringLiteral("-0"), QStringLiteral("-P"), QString::number(processes), QStringLiteral("-n"),
            QString::number(kFilesPerProcess), QStringLiteral("sha256sum") });
    if (!xargs.waitForStarted())
        return false;
    for (const QString& file : files) {
        xargs.write(QFile::encodeName(file));
        xargs.write("\0", 1);
    }
    xargs.closeWriteChannel();
    return xargs.waitForFinished(-1) && xargs.exitStatus() == QProcess::NormalExit && xargs.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList files = DuplicateScanner::listFontFiles({ QStringLiteral("/usr/share/fonts") });
    qint64 bytes = 0;
    for (const QString& file : files)
        bytes += QFileInfo(file).size();
    const double megabytes = bytes / 1e6;
    const int threads = std::max(1, WorkPools::userInitiated().maxThreadCount());
    std::printf("DuplicateScanBench: %lld files, %.1f MB, %d threads\n", qlonglong(files.size()), megabytes, threads);
    if (files.isEmpty())
        return 1;

    // Brings every file into the page cache, so both sides read from memory.
    DuplicateScanner::hashFiles(files);

    int unreadable = 0;
    const double scanSeconds = bestOf(kRuns, [&] {
        unreadable = 0;
        for (const std::optional<QString>& digest : DuplicateScanner::hashFiles(files))
            unreadable += digest ? 0 : 1;
        return true;
    });
    const double toolSeconds = bestOf(kRuns, [&] { return sha256sum(files, threads); });
    const double scanRate = megabytes / scanSeconds;
    std::printf("scan hashing   best of %d %.3f s, %.0f MB/s\n", kRuns, scanSeconds, scanRate);
    if (toolSeconds < 0) {
        std::printf("sha256sum      could not run\n");
        return 1;
    }
    const double toolRate = megabytes / toolSeconds;
    std::printf("sha256sum      -P %d, best of %d %.3f s, %.0f MB/s\n", threads, kRuns, toolSeconds, toolRate);
    const double ratio = scanRate / toolRate;
    std::printf(
        "ratio          %.2f (target >= %.2f: %s)\n", ratio, kTargetRatio, ratio >= kTargetRatio ? "met" : "missed");

    QElapsedTimer timer;
    timer.start();
    const DuplicateScanner::Report report = DuplicateScanner::scan({ QStringLiteral("/usr/share/fonts") });
    std::printf("full scan      %.3f s (%d files, %lld groups, %lld unreadable)\n", timer.nsecsElapsed() / 1e9,
        report.scannedFiles, qlonglong(report.groups.size()), qlonglong(report.broken.size()));
    if (unreadable > 0)
        std::printf("               %d files could not be hashed\n", unreadable);
    return 0;
}
