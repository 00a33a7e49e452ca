// Moving 3,000 font files (copies of the Debian fonts installed here) into the managed library with a
// backup, then restoring them, in a temporary folder on the same file system, each followed by the fold
// of the manifest's journal. Targets: the migration under 5 s, the restore under 30 s; what is written
// for the manifest grows with the number of entries.
#include "library/LibraryMover.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// When fewer font files are installed than this, the sources are reused in turn to reach the
// count.
constexpr int kFiles = 3000;
constexpr double kMigrateTargetSeconds = 5.0;
constexpr double kRestoreTargetSeconds = 30.0;

// The real file system, counting what the manifest writes cost and where the time goes.
class CountingOps final : public FileOps {
public:
    // Counters filled by the overrides below; manifestSeconds collects both whole-manifest writes
    // and journal appends.
    qint64 manifestBytes = 0;
    int manifestWrites = 0;
    qint64 journalBytes = 0;
    int journalAppends = 0;
    double manifestSeconds = 0;
    double flushSeconds = 0;
    double hashSeconds = 0;
    double copySeconds = 0;

    // Bytes and the write count are added before delegating, so a write that then fails is still
    // counted.
    Outcome writeAtomically(const QString& path, const QByteArray& bytes) override
    {
        manifestBytes += bytes.size();
        ++manifestWrites;
        return timed(manifestSeconds, [&] { return FileOps::writeAtomically(path, bytes); });
    }
    // Journal bytes are counted apart, but the time goes into manifestSeconds, which print reports
    // as manifest and journal writes together.
    Outcome append(const QString& path, const QByteArray& bytes, bool flush) override
    {
        journalBytes += bytes.size();
        ++journalAppends;
        return timed(manifestSeconds, [&] { return FileOps::append(path, bytes, flush); });
    }
    // fsync and file-system syncs share flushSeconds, reported as other flushes.
    Outcome fsync(const QString& path) override
    {
        return timed(flushSeconds, [&] { return FileOps::fsync(path); });
    }
    Outcome syncFileSystem(const QString& path) override
    {
        return timed(flushSeconds, [&] { return FileOps::syncFileSystem(path); });
    }
    std::optional<QString> sha256(const QString& path) override
    {
        return timed(hashSeconds, [&] { return FileOps::sha256(path); });
    }
    Outcome copy(const QString& from, const QString& to) override
    {
        return timed(copySeconds, [&] { return FileOps::copy(from, to); });
    }

private:
    // Runs work, adds its wall time in seconds to the given accumulator and returns work's result
    // unchanged; the decltype return keeps an Outcome as an Outcome and a std::optional as a
    // std::optional.
    template <typename Work> static auto timed(double& seconds, Work work) -> decltype(work())
    {
        QElapsedTimer timer;
        timer.start();
        auto result = work();
        seconds += timer.nsecsElapsed() / 1e9;
        return result;
    }
};

// Every file with a font extension under /usr/share/fonts, searched recursively and sorted, so the
// same files are chosen on every run.
QStringList debianFonts()
{
    QStringList files;
    QDirIterator it(QStringLiteral("/usr/share/fonts"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (LibraryMover::hasFontExtension(QFileInfo(path).fileName()))
            files.append(path);
    }
    files.sort();
    return files;
}

// The first three fields of /proc/loadavg, the 1, 5 and 15 minute averages; "unknown" where that
// file cannot be read.
QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

void print(const char* what, int files, qint64 bytes, double seconds, double target, const CountingOps& ops)
{
    std::printf("%-8s %d files, %.1f MB, %.2f s (target < %.0f s: %s)\n", what, files, bytes / 1e6, seconds, target,
        seconds < target ? "met" : "missed");
    std::printf("         manifest written %d times, %.2f MB; journal %d appends, %.2f MB; %.2f MB in all\n",
        ops.manifestWrites, ops.manifestBytes / 1e6, ops.journalAppends, ops.journalBytes / 1e6,
        (ops.manifestBytes + ops.journalBytes) / 1e6);
    std::printf("         of which manifest and journal writes %.2f s, hashing %.2f s, copies %.2f s, other flushes "
                "%.2f s\n",
        ops.manifestSeconds, ops.hashSeconds, ops.copySeconds, ops.flushSeconds);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir sandbox;
    if (!sandbox.isValid())
        return 1;
    // Nothing of the real user's is read or written.
    qputenv("HOME", QFile::encodeName(sandbox.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(sandbox.path() + QStringLiteral("/data")));
    QCoreApplication app(argc, argv);

    const QStringList sources = debianFonts();
    if (sources.isEmpty()) {
        std::printf("no fonts under /usr/share/fonts\n");
        return 1;
    }
    // Source, library and manifest all sit in the sandbox, on one file system.
    const LibraryMover::Locations locations { sandbox.path() + QStringLiteral("/fonts"),
        sandbox.path() + QStringLiteral("/data/Glyphora/Library"),
        sandbox.path() + QStringLiteral("/data/Glyphora/migration-manifest.json") };
    QDir().mkpath(*locations.source);
    QDir().mkpath(*locations.destination);
    qint64 bytes = 0;
    // Copies get the loop index as a prefix so reused sources never collide: with 1,000 sources,
    // copies 0 and 1000 both come from the first file, as "0-name" and "1000-name".
    for (int i = 0; i < kFiles; ++i) {
        const QString& source = sources.at(i % sources.size());
        const QString copy = *locations.source + QStringLiteral("/%1-%2").arg(i).arg(QFileInfo(source).fileName());
        // A single failed copy stops the benchmark before anything is timed.
        if (!QFile::copy(source, copy))
            return 1;
        bytes += QFileInfo(copy).size();
    }

    std::printf("load average before: %s\n", qPrintable(loadAverage()));
    CountingOps migrateOps;
    QElapsedTimer timer;
    timer.start();
    // The timing covers the migration and the journal fold that follows it.
    const LibraryMover::MigrationResult migrated = LibraryMover::migrate(true, locations, {}, migrateOps);
    const FileOps::Outcome migrationSettled = LibraryMover::settle(locations, migrateOps);
    const double migrateSeconds = timer.elapsed() / 1000.0;
    // Reports the migration's own error when it failed, otherwise the error from settling.
    if (!migrated.ok() || !migrationSettled) {
        std::printf("migration failed: %s\n",
            qPrintable(migrated.ok() ? migrationSettled.error : migrated.error->description()));
        return 1;
    }
    print("migrate", migrated.moved, bytes, migrateSeconds, kMigrateTargetSeconds, migrateOps);

    CountingOps restoreOps;
    timer.restart();
    const LibraryMover::RestoreResult restored = LibraryMover::restoreAll(locations, {}, restoreOps);
    LibraryMover::settle(locations, restoreOps);
    const double restoreSeconds = timer.elapsed() / 1000.0;
    print("restore", restored.report.restored, bytes, restoreSeconds, kRestoreTargetSeconds, restoreOps);
    std::printf("load average after: %s\n", qPrintable(loadAverage()));
    // Succeeds only when every one of the kFiles copies was both moved and restored.
    return restored.report.restored == kFiles && migrated.moved == kFiles ? 0 : 1;
}
