// Full index build over the fonts installed on this machine (the Debian font set `make bench` installs),
// beside `fc-cache -f` of the same folders. Both run against one throw-away fontconfig configuration
// whose cache lives in a temporary folder, so the user's own fontconfig cache is never touched; fc-cache
// runs first, so the build finds fontconfig's cache up to date, as it does in normal use.
// Targets (8 cores, about 2,800 faces): under 1 s, and at least 3 times faster than fc-cache -f.
#include "core/FontIndexer.h"
#include "platform/FontConfig.h"
#include "platform/FontSystem.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "BenchSupport.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// Nanoseconds elapsed, as fractional seconds.
double seconds(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e9;
}

// System folders plus both user folders, keeping only those that exist as directories, so the
// configuration written below names no missing folder.
QStringList fontFolders()
{
    QStringList folders;
    for (const QString& folder :
        Paths::systemFontFolders() + QStringList { Paths::userFontsFolder(), Paths::legacyUserFontsFolder() }) {
        if (QFileInfo(folder).isDir())
            folders.append(folder);
    }
    return folders;
}

// Writes a minimal fontconfig file: one <dir> per folder and a <cachedir> in the scratch folder,
// with paths XML-escaped. Returns false when the file cannot be opened or nothing is written, e.g.
// an empty write.
bool writeConfig(const QString& path, const QStringList& folders, const QString& cacheFolder)
{
    QString config = QStringLiteral(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n");
    for (const QString& folder : folders)
        config += QStringLiteral("  <dir>%1</dir>\n").arg(folder.toHtmlEscaped());
    config += QStringLiteral("  <cachedir>%1</cachedir>\n</fontconfig>\n").arg(cacheFolder.toHtmlEscaped());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(config.toUtf8()) > 0;
}

// Seconds of one `fc-cache -f` under the given configuration; nothing when it cannot run.
std::optional<double> timeFcCache(const QString& program, const QString& configFile)
{
    QProcess process;
    // FONTCONFIG_FILE is set only in the child's copy of the environment; this process keeps its
    // own fontconfig setup until main changes it later.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FONTCONFIG_FILE"), configFile);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Standard output is thrown away and standard error passes through, so fc-cache's diagnostics
    // still reach the terminal.
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, { QStringLiteral("-f") });
    // Waits up to ten minutes; a timeout, a crash or a nonzero exit code all count as not
    // measured.
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return seconds(timer);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::printf("IndexerBench: no temporary folder, nothing measured\n");
        return 1;
    }
    const QStringList folders = fontFolders();
    const QString configFile = scratch.filePath(QStringLiteral("fonts.conf"));
    const QString cacheFolder = scratch.filePath(QStringLiteral("cache"));
    QDir().mkpath(cacheFolder);
    if (!writeConfig(configFile, folders, cacheFolder)) {
        std::printf("IndexerBench: cannot write the fontconfig configuration, nothing measured\n");
        return 1;
    }

    std::optional<double> fcCache;
    const QString fcCacheProgram = QStandardPaths::findExecutable(QStringLiteral("fc-cache"));
    // Two runs keep the faster successful time; when fc-cache is not on the PATH the loop never
    // runs, and when both runs fail fcCache stays empty.
    for (int run = 0; run < 2 && !fcCacheProgram.isEmpty(); ++run) {
        const std::optional<double> t = timeFcCache(fcCacheProgram, configFile);
        if (t)
            fcCache = fcCache ? std::min(*fcCache, *t) : *t;
    }

    // Set only after fc-cache has filled the throw-away cache, then fontconfig is reinitialised so
    // this process reads the same configuration and finds that cache up to date.
    qputenv("FONTCONFIG_FILE", QFile::encodeName(configFile));
    FontConfig::reinitialize();

    constexpr int kRuns = 5;
    double first = 0, best = 0, bestEnumeration = 0, bestExtraction = 0;
    qint64 faces = 0, descriptors = 0;
    // The first run is kept apart as the cold figure; the best run keeps its own enumeration and
    // extraction split, since both come from one timer started before enumeration, so extraction
    // is total minus enumeration.
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QList<FontDescriptor> listed = FontIndexer::availableDescriptors(true);
        const double enumeration = seconds(timer);
        // The progress callback does nothing, so reporting adds no work to the timing.
        const QList<FontRecord> records = FontIndexer::buildIndexFrom(listed, [](FontIndexer::Progress) {});
        const double total = seconds(timer);
        if (run == 0)
            first = total;
        if (run == 0 || total < best) {
            best = total;
            bestEnumeration = enumeration;
            bestExtraction = total - enumeration;
        }
        // Counts come from the last run; each run indexes the same folders.
        faces = records.size();
        descriptors = listed.size();
    }

    std::printf("IndexerBench: %lld faces indexed of %lld descriptors, %lld folders, %d threads\n",
        static_cast<long long>(faces), static_cast<long long>(descriptors), static_cast<long long>(folders.size()),
        QThread::idealThreadCount());
    std::printf("  buildIndex   first %.3f s, best of %d %.3f s (enumeration %.3f s, extraction %.3f s)\n", first,
        kRuns, best, bestEnumeration, bestExtraction);
    if (fcCache) {
        std::printf("  fc-cache -f  best of 2 %.3f s\n", *fcCache);
        // For example fc-cache at 3.0 s against a best build of 0.8 s gives 3.75x, which meets the
        // target.
        std::printf("  ratio        fc-cache -f / buildIndex = %.1fx (target >= 3x: %s)\n", *fcCache / best,
            *fcCache / best >= 3 ? "met" : "missed");
    } else {
        std::printf("  fc-cache -f  not measured (fc-cache missing or failed)\n");
    }
    std::printf("  target       under 1 s: %s\n", best < 1.0 ? "met" : "missed");
    // peakResidentKiB reports KiB; dividing by 1024 prints MiB.
    std::printf("  peak RSS     %.1f MiB\n", peakResidentKiB() / 1024.0);
    return 0;
}
