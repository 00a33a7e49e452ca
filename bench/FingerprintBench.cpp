// Glyph-shape fingerprints.
// (1) Building the vectors of every face installed on this machine (the Debian font set `make bench`
//     installs, about 2,800 faces), once with one worker and once with the index's own pool, each into a
//     fresh store and saved. Target (8 cores): under 2 s with the pool, at least 4 times faster than one
//     worker, so that the similar-fonts panel is ready right after the first index.
// (2) The similar-font search the inspector runs on the main thread at every change of face: limit 8,
//     Latin focus on, over 50,000 synthetic unit vectors in 10,000 families. Target (8 cores): median
//     under 20 ms; the vectors held once, at most 200 MB (their floats alone take 175 MB).
// Fonts are listed through a throw-away fontconfig configuration with its cache in a temporary folder,
// so the user's own fontconfig cache is never touched.
#include "core/FontIndexStore.h"
#include "core/FontIndexer.h"
#include "core/ScriptCoverage.h"
#include "platform/FontConfig.h"
#include "platform/Paths.h"
#include "similarity/Fingerprint.h"
#include "similarity/FingerprintIndex.h"

#include <QCoro/QCoroTask>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include "BenchSupport.h"

#include <cmath>
#include <cstdio>
#include <random>

namespace {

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

struct BuildRun {
    double seconds = 0;
    qsizetype withVector = 0;
};

BuildRun buildAll(const QList<FontRecord>& records, const QString& storePath, int threads)
{
    QFile::remove(storePath);
    std::shared_ptr<FontIndexStore> store = FontIndexStore::open(storePath);
    FingerprintIndex::Dependencies dependencies;
    dependencies.buildThreads = threads;
    FingerprintIndex index(store, dependencies);
    QElapsedTimer timer;
    timer.start();
    QCoro::waitFor(index.build(records));
    return { timer.nsecsElapsed() / 1e9, index.vectors().size() };
}

// False when there was nothing to build from.
bool measureBuild(const QString& scratch)
{
    const QList<FontRecord> records = FontIndexer::buildIndex({});
    if (records.isEmpty()) {
        std::printf("  build: no fonts found, nothing measured\n");
        return false;
    }
    const QString storePath = QDir(scratch).filePath(QStringLiteral("index.sqlite"));
    const int cores = QThread::idealThreadCount();
    const BuildRun single = buildAll(records, storePath, 1);
    const BuildRun pooled = buildAll(records, storePath, cores);
    const double speedup = single.seconds / pooled.seconds;
    std::printf("  build, %lld faces: %lld with a vector, %lld without\n", static_cast<long long>(records.size()),
        static_cast<long long>(pooled.withVector), static_cast<long long>(records.size() - pooled.withVector));
    std::printf("    one worker      %7.3f s  %7.0f faces/s\n", single.seconds, records.size() / single.seconds);
    std::printf("    %2d workers      %7.3f s  %7.0f faces/s (target under 2 s: %s)\n", cores, pooled.seconds,
        records.size() / pooled.seconds, pooled.seconds < 2 ? "met" : "missed");
    std::printf("    speedup         %7.1fx (target >= 4x: %s)\n", speedup, speedup >= 4 ? "met" : "missed");
    return true;
}

struct SearchTimes {
    double median = 0;
    double p99 = 0;
    double cpuMedian = 0; // of the calling thread alone
    qsizetype found = 0;
};

SearchTimes searchTimes(
    const FingerprintIndex& index, const QList<FontRecord>& records, const QList<qsizetype>& sources)
{
    std::vector<double> times;
    std::vector<double> cpu;
    QElapsedTimer timer;
    qsizetype found = 0;
    for (const qsizetype source : sources) {
        const double cpuBefore = threadCpuMs();
        timer.start();
        found += index.similar(records.at(source).postScriptName, records, 8, true).size();
        times.push_back(timer.nsecsElapsed() / 1e6);
        cpu.push_back(threadCpuMs() - cpuBefore);
    }
    return { percentile(times, 0.5), percentile(times, 0.99), percentile(cpu, 0.5), found };
}

// False when the searches found nothing: their times are no verdict on a search.
bool measureSearch()
{
    constexpr qsizetype kFaces = 50000;
    constexpr qsizetype kFacesPerFamily = 5;
    std::mt19937 random(872);
    std::normal_distribution<float> normal;
    const quint64 arabic = ScriptCoverage::bit(QStringLiteral("arabic")).value_or(0);
    const quint64 chinese = ScriptCoverage::bit(QStringLiteral("chinese")).value_or(0);

    QList<FontRecord> records;
    records.reserve(kFaces);
    for (qsizetype i = 0; i < kFaces; ++i) {
        FontRecord record;
        const qsizetype family = i / kFacesPerFamily;
        record.family = QStringLiteral("Synthetic Family %1").arg(family);
        record.postScriptName = QStringLiteral("SyntheticFamily%1-Style%2").arg(family).arg(i % kFacesPerFamily);
        record.scriptMask = 1 | (family % 10 == 3 ? arabic : 0) | (family % 10 == 7 ? chinese : 0);
        record.isMonospace = family % 33 == 0;
        records.append(record);
    }

    const double before = residentMegabytes();
    FingerprintIndex::Vectors vectors;
    vectors.reserve(kFaces);
    for (const FontRecord& record : std::as_const(records)) {
        QList<float> vector(Fingerprint::kLength);
        for (float& value : vector)
            value = normal(random);
        vectors.insert(record.postScriptName, Fingerprint::l2Normalized(std::move(vector)));
    }
    FingerprintIndex pooled(nullptr);
    pooled.setVectors(std::move(vectors));
    const double memory = residentMegabytes() - before;

    FingerprintIndex::Dependencies sequential;
    sequential.parallelSearchAbove = kFaces;
    FingerprintIndex single(nullptr, sequential);
    single.setVectors(pooled.vectors()); // shares the same vectors: no second copy

    QList<qsizetype> sources;
    std::uniform_int_distribution<qsizetype> pick(0, kFaces - 1);
    for (int i = 0; i < 200; ++i)
        sources.append(pick(random));

    const SearchTimes spread = searchTimes(pooled, records, sources);
    const SearchTimes alone = searchTimes(single, records, sources.mid(0, 50));
    if (spread.found == 0 || alone.found == 0) {
        std::printf("  similar(): the searches found nothing, no verdict given\n");
        return false;
    }
    std::printf("  similar(limit 8, Latin focus) over %lld faces in %lld families, %d threads\n",
        static_cast<long long>(kFaces), static_cast<long long>(kFaces / kFacesPerFamily), QThread::idealThreadCount());
    std::printf("    median          %7.2f ms (target under 20 ms: %s), p99 %.2f ms, main thread's own CPU %.2f ms\n",
        spread.median, spread.median < 20 ? "met" : "missed", spread.p99, spread.cpuMedian);
    std::printf("    one thread      %7.2f ms median, its CPU %.2f ms\n", alone.median, alone.cpuMedian);
    std::printf("    vectors         %7.1f MiB resident (target at most 200 MB: %s)\n", memory,
        memory * 1.048576 <= 200 ? "met" : "missed");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::printf("FingerprintBench: no temporary folder, nothing measured\n");
        return 1;
    }
    QStringList folders;
    for (const QString& folder : Paths::systemFontFolders()) {
        if (QFileInfo(folder).isDir())
            folders.append(folder);
    }
    const QString configFile = scratch.filePath(QStringLiteral("fonts.conf"));
    const QString cacheFolder = scratch.filePath(QStringLiteral("cache"));
    QDir().mkpath(cacheFolder);
    if (!writeConfig(configFile, folders, cacheFolder)) {
        std::printf("FingerprintBench: cannot write the fontconfig configuration, nothing measured\n");
        return 1;
    }
    qputenv("FONTCONFIG_FILE", QFile::encodeName(configFile));
    FontConfig::reinitialize();

    // Other work on the machine shares its cores and memory bandwidth with the figures below.
    QFile loadAverage(QStringLiteral("/proc/loadavg"));
    const QByteArray load = loadAverage.open(QIODevice::ReadOnly) ? loadAverage.readAll().split(' ').value(0) : "?";
    std::printf("FingerprintBench: %d threads, load average %s\n", QThread::idealThreadCount(), load.constData());
    const bool built = measureBuild(scratch.path());
    const bool searched = measureSearch();
    std::printf("  peak RSS        %7.1f MiB\n", peakResidentKiB() / 1024.0);
    return built && searched ? 0 : 1;
}
