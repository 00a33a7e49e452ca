#pragma once

// Small measuring helpers shared by the benchmark programs (header only: every .cpp here is a program).

#include "app/AppState.h"
#include "app/LibraryState.h"
#include "core/FontIndexStore.h"
#include "core/FontIndexer.h"
#include "platform/FontSystem.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

// Writes records into the index at path as the program's load saves the records it built: with the
// number of descriptors the system lists, the stamp of what the system offers, the extraction's
// revision and the families grouped. A load then takes them as current and reads them back, as a second start of the
// program does; without the revision and the stamp it would rebuild from the machine's own fonts and the benchmark
// would measure those instead. faceIndices: each face's index in its file, by PostScript name, where the caller knows
// it. Answers the store's error, nothing once written.
inline std::optional<QString> writeIndexAsTheProgramDoes(
    const QString& path, const QList<FontRecord>& records, QHash<QString, qint64> faceIndices = {})
{
    FontIndexStore::StoreError openError;
    const std::unique_ptr<FontIndexStore> store = FontIndexStore::open(path, &openError);
    if (!store)
        return openError.description();
    FontIndexStore::RecordSources sources;
    sources.faceIndices = std::move(faceIndices);
    sources.stamp = FontSystem::sourcesStamp();
    sources.revision = FontIndexer::kRevision;
    LibraryState::groupForStore(records, sources);
    const qint64 descriptors = FontIndexer::availableDescriptors(true).size();
    if (const std::optional<FontIndexStore::StoreError> error = store->replaceAll(records, descriptors, sources))
        return error->description();
    return std::nullopt;
}

// Notes whether a load of the state built the index instead of reading the stored one back: a build of
// the machine's fonts can end with as many records as the stored ones, so a count does not tell.
class RebuildWatch {
public:
    explicit RebuildWatch(AppState& state)
    {
        QObject::connect(&state.library(), &LibraryState::isBuildingIndexChanged, &state, [this, &state] {
            if (state.library().isBuildingIndex())
                m_rebuilt = true;
        });
    }
    bool rebuilt() const { return m_rebuilt; }

private:
    bool m_rebuilt = false;
};

// A benchmark whose run did not reach the scale its rows name (the load rebuilt from other fonts, fewer
// families than meant) says what it reached and ends with this status, before any verdict: figures of
// another scale are no verdict on the targets, and `make bench` stops at a failing benchmark.
inline int scaleNotReached(const char* benchmark, const QByteArray& what)
{
    std::printf("%s: %s; no verdict given\n", benchmark, what.constData());
    std::fflush(stdout);
    return 1;
}

// The process's peak resident memory so far, in KiB.
inline long peakResidentKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The process's resident memory now, in MiB.
inline double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// What the C library's heaps hold for the program and what they keep free for reuse (resident or not),
// over all its heaps; zero where the C library does not say.
struct HeapUse {
    double inUseMB = 0;
    double freeMB = 0;
    int heaps = 0;
};

inline HeapUse heapUse()
{
    HeapUse use;
#ifdef __GLIBC__
    const struct mallinfo2 info = mallinfo2();
    use.inUseMB = double(info.uordblks + info.hblkhd) / 1048576.0;
    use.freeMB = double(info.fordblks) / 1048576.0;
    use.heaps = int(info.arena > 0);
    // mallinfo2 sums the heaps (the C library's arenas); malloc_info's XML lists them, one <heap> each.
    char* text = nullptr;
    size_t length = 0;
    if (FILE* stream = open_memstream(&text, &length)) {
        malloc_info(0, stream);
        std::fclose(stream);
        use.heaps = int(QByteArray(text, qsizetype(length)).count("<heap nr="));
        std::free(text);
    }
#endif
    return use;
}

// The machine's one-minute load average, as /proc/loadavg says it: figures taken beside other work
// (builds, other benchmarks) share its cores and memory bandwidth.
inline QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    return file.readAll().split(' ').value(0);
}

// CPU time of the calling thread: what the main thread itself spends, whatever else the machine runs.
inline double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

inline double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index
        = static_cast<std::size_t>(std::min<double>(values.size() - 1, fraction * (values.size() - 1) + 0.5));
    return values[index];
}

// The main thread's time per frame of a run, in ms: its own CPU time (what the targets are about) and the
// wall time, which also counts what other threads took from it.
struct FrameTimes {
    std::vector<double> cpu;
    std::vector<double> wall;
};

// Times one frame's work on the calling thread into times; answers its wall time in nanoseconds.
template <typename Work> qint64 timeFrame(FrameTimes& times, Work&& work)
{
    QElapsedTimer clock;
    clock.start();
    const double cpuStart = threadCpuMs();
    work();
    const qint64 spent = clock.nsecsElapsed();
    times.cpu.push_back(threadCpuMs() - cpuStart);
    times.wall.push_back(spent / 1e6);
    return spent;
}

// Scrolls a view's bar top to bottom, step pixels a frame, at a steady 60 Hz: each frame moves the bar
// and runs the event loop once, timed; then afterFrame notes what the frame left (the items realised)
// and the rest of the frame is slept away, as a display would leave it.
template <typename ScrollBar, typename AfterFrame>
FrameTimes scrollAt60Hz(ScrollBar& bar, int step, AfterFrame&& afterFrame)
{
    constexpr qint64 kFrameNs = 16'666'667;
    FrameTimes times;
    for (int value = 0; value <= bar.maximum(); value += step) {
        const qint64 spent = timeFrame(times, [&] {
            bar.setValue(value);
            QCoreApplication::processEvents();
        });
        afterFrame();
        if (spent < kFrameNs)
            QThread::usleep(static_cast<unsigned long>((kFrameNs - spent) / 1000));
    }
    return times;
}
