#include "similarity/FingerprintIndex.h"

#include "core/FingerprintVector.h"
#include "core/FontIndexStore.h"
#include "core/ScriptCoverage.h"
#include "platform/Guarded.h"
#include "platform/MainThread.h"
#include "platform/MemoryRelease.h"
#include "platform/PostScriptResolver.h"
#include "platform/Text.h"
#include "platform/WorkPools.h"
#include "similarity/Fingerprint.h"

#include <QCoro/QCoroFuture>

#include <QCoreApplication>
#include <QPointer>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <mutex>
#include <numeric>
#include <vector>

namespace {

// The NFC form of a name; names below U+0300 are in NFC already and skip the normaliser, which a search
// over every record would otherwise run twice per face.
QString canonical(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x300)
            return Text::nfc(text);
    }
    return text;
}

std::optional<QList<float>> fingerprintOf(const FontRecord& face)
{
    // Faces of watched folders are not in the system's enumeration: the record's own file finds them.
    const std::optional<FaceLocation> location
        = PostScriptResolver::shared().resolve(face.postScriptName, face.filePath);
    if (!location)
        return std::nullopt;
    return Fingerprint::compute(face.postScriptName, *location);
}

// Scores are summed in single precision in index order, so that every search gives the same scores.
float dotProduct(const float* target, const float* vector, qsizetype length)
{
    float sum = 0;
    for (qsizetype k = 0; k < length; ++k)
        sum += target[k] * vector[k];
    return sum;
}

// Eight candidates against one target in one pass. Each sum still runs over the entries in order, so the
// scores are exactly those of dotProduct; the eight independent sums keep the processor busy while each
// addition waits for the one before it, which is what bounds a single sum.
constexpr int kFacesPerBatch = 8;

void dotProducts(const float* target, const float* const* vectors, qsizetype length, float* scores)
{
    // Spelled out, so that the sums and the pointers stay in registers.
    const float *v0 = vectors[0], *v1 = vectors[1], *v2 = vectors[2], *v3 = vectors[3];
    const float *v4 = vectors[4], *v5 = vectors[5], *v6 = vectors[6], *v7 = vectors[7];
    float s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0, s6 = 0, s7 = 0;
    for (qsizetype k = 0; k < length; ++k) {
        const float t = target[k];
        s0 += t * v0[k];
        s1 += t * v1[k];
        s2 += t * v2[k];
        s3 += t * v3[k];
        s4 += t * v4[k];
        s5 += t * v5[k];
        s6 += t * v6[k];
        s7 += t * v7[k];
    }
    scores[0] = s0;
    scores[1] = s1;
    scores[2] = s2;
    scores[3] = s3;
    scores[4] = s4;
    scores[5] = s5;
    scores[6] = s6;
    scores[7] = s7;
}

float ranked(float score)
{
    return std::isnan(score) ? -std::numeric_limits<float>::infinity() : score;
}

void saveFresh(std::shared_ptr<FontIndexStore> store, FingerprintIndex::Stored fresh)
{
    if (WorkPools::isStopping())
        return;
    store->keepFingerprintsOf(QString::fromLatin1(FingerprintVector::kEngine));
    store->saveFingerprints(fresh.vectors, fresh.misses, fresh.files);
}

FontIndexStore::FileIdentity fileOf(const FontRecord& face)
{
    return { face.filePath, face.fileSize, face.mtime };
}

// A face that gave no vector is remembered only while its file is there as the record knows it: a file
// that could not be read at that moment (a disk away, a file being replaced) is tried again later.
bool isAsRecorded(const FontRecord& face)
{
    return FontIndexStore::FileIdentity::of(face.filePath) == fileOf(face);
}

} // namespace

// One build's loop, shared by the workers of the index's pool and the task that waits for them.
struct FingerprintIndex::Job {
    QList<FontRecord> records; // shared with the library's list, never copied
    std::vector<qsizetype> pending; // positions in records of the faces to compute
    Compute compute;
    // Queues a progress value to the main thread; called by the workers.
    std::function<void(double)> report;
    int workers = 0;
    QSemaphore finished; // one release per worker that left the loop
    std::atomic<qsizetype> next = 0;
    std::atomic<bool> cancelled = false;

    std::mutex lock; // guards results and done together
    Stored results;
    qint64 done = 0;

    void work()
    {
        for (;;) {
            if (cancelled.load() || WorkPools::isStopping())
                break;
            const qsizetype index = next.fetch_add(1);
            if (index >= qsizetype(pending.size()))
                break;
            const FontRecord& face = records.at(pending[size_t(index)]);
            std::optional<QList<float>> vector = compute(face);
            const bool made = vector.has_value();
            const bool missed = !made && isAsRecorded(face);
            qint64 reached = 0;
            {
                const std::lock_guard guard(lock);
                if (made) {
                    results.vectors.insert(canonical(face.postScriptName), std::move(*vector));
                    results.files.insert(canonical(face.postScriptName), fileOf(face));
                } else if (missed)
                    results.misses.insert(canonical(face.postScriptName), fileOf(face));
                reached = ++done;
            }
            if (made && reached % kProgressInterval == 0)
                report(double(reached) / double(pending.size()));
        }
        finished.release();
    }
};

FingerprintIndex::FingerprintIndex(std::shared_ptr<FontIndexStore> store, QObject* parent)
    : FingerprintIndex(std::move(store), Dependencies(), parent)
{
}

FingerprintIndex::FingerprintIndex(std::shared_ptr<FontIndexStore> store, Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_compute(dependencies.compute ? std::move(dependencies.compute) : Compute(fingerprintOf))
    , m_utilityPool(dependencies.utilityPool ? dependencies.utilityPool : &WorkPools::utility())
    , m_searchPool(dependencies.searchPool ? dependencies.searchPool : &WorkPools::userInitiated())
    , m_parallelSearchAbove(dependencies.parallelSearchAbove)
    , m_pool(std::make_unique<QThreadPool>())
{
    m_pool->setObjectName(QStringLiteral("fingerprints"));
    m_pool->setThreadPriority(QThread::LowPriority);
    m_pool->setMaxThreadCount(dependencies.buildThreads > 0 ? dependencies.buildThreads : QThread::idealThreadCount());
}

FingerprintIndex::~FingerprintIndex()
{
    // Workers stop taking names; the pool's destruction then waits only for the faces being drawn now.
    if (m_job)
        m_job->cancelled = true;
    m_pool.reset();
}

FingerprintIndex::Stored FingerprintIndex::readStored(const std::shared_ptr<FontIndexStore>& store)
{
    if (!store)
        return {};
    store->keepFingerprintsOf(QString::fromLatin1(FingerprintVector::kEngine));
    FontIndexStore::FingerprintMap vectors = store->loadFingerprints();
    Stored stored;
    stored.vectors.reserve(vectors.size());
    for (auto it = vectors.begin(); it != vectors.end(); ++it)
        stored.vectors.insert(canonical(it.key()), std::move(it.value()));
    const FontIndexStore::FingerprintMisses misses = store->loadFingerprintMisses();
    stored.misses.reserve(misses.size());
    for (auto it = misses.cbegin(); it != misses.cend(); ++it)
        stored.misses.insert(canonical(it.key()), it.value());
    const FontIndexStore::FingerprintFiles files = store->fingerprintFiles();
    stored.files.reserve(files.size());
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        stored.files.insert(canonical(it.key()), it.value());
    return stored;
}

QCoro::Task<bool> FingerprintIndex::loadStored()
{
    if (m_storeRead == StoreRead::reading)
        co_return false;
    if (m_storeRead == StoreRead::done || !m_store)
        co_return true;
    m_storeRead = StoreRead::reading;
    // A read that fails is asked again by the next caller.
    auto reading = Guarded::result(
        this, m_utilityPool, [store = m_store] { return readStored(store); },
        [this](const Guarded::Failure&) { m_storeRead = StoreRead::pending; });
    std::optional<Stored> stored = co_await reading;
    if (!stored)
        co_return false;
    m_storeRead = StoreRead::done;
    // The store's rows are of the same engine as whatever a build made meanwhile: those stay.
    stored->vectors.insert(m_vectors);
    stored->files.insert(m_files);
    stored->misses.insert(m_misses);
    m_misses = std::move(stored->misses);
    setVectors(std::move(stored->vectors));
    m_files = std::move(stored->files);
    co_return true;
}

void FingerprintIndex::setVectors(Vectors vectors)
{
    GLYPHORA_ASSERT_MAIN_THREAD();
    bool keysInNFC = true;
    for (auto it = vectors.cbegin(); it != vectors.cend() && keysInNFC; ++it)
        keysInNFC = canonical(it.key()) == it.key();
    if (!keysInNFC) {
        Vectors normalized;
        normalized.reserve(vectors.size());
        for (auto it = vectors.begin(); it != vectors.end(); ++it)
            normalized.insert(canonical(it.key()), std::move(it.value()));
        vectors = std::move(normalized);
    }
    if (vectors == m_vectors)
        return;
    // Where a vector came from is known only while it is the one this index made or read.
    m_files.removeIf([&vectors, this](const auto& file) {
        const auto given = vectors.constFind(file.key());
        return given == vectors.cend() || *given != m_vectors.value(file.key());
    });
    m_vectors = std::move(vectors);
    emit vectorsChanged();
}

void FingerprintIndex::stopBuild(const Guarded::Failure& failure)
{
    if (m_job)
        m_job->cancelled = true;
    m_job.reset();
    setBuildFailure(failure.reason);
    setIsBuilding(false);
}

void FingerprintIndex::setBuildFailure(const std::optional<QString>& failure)
{
    if (failure == m_buildFailure)
        return;
    m_buildFailure = failure;
    emit buildFailureChanged();
}

void FingerprintIndex::setIsBuilding(bool building)
{
    if (building == m_isBuilding)
        return;
    m_isBuilding = building;
    emit isBuildingChanged();
}

void FingerprintIndex::setProgress(double progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    emit progressChanged();
}

void FingerprintIndex::showProgress(quint64 build, double progress)
{
    // Reports are queued from several workers: one that arrives after a later one, or after its loop
    // ended, is dropped, so the bar never steps back.
    if (build == m_buildNumber && m_job && progress > m_progress)
        setProgress(progress);
}

FingerprintIndex::Stored FingerprintIndex::waitForJob(std::shared_ptr<Job> job)
{
    job->finished.acquire(job->workers);
    const std::lock_guard guard(job->lock);
    return std::move(job->results);
}

QCoro::Task<> FingerprintIndex::build(QList<FontRecord> records, int maxWorkers)
{
    GLYPHORA_ASSERT_MAIN_THREAD();
    if (m_isBuilding || !m_store)
        co_return;
    setBuildFailure(std::nullopt);
    setIsBuilding(true);
    setProgress(0);

    // The faces without a vector are picked off the main thread: over a large library the walk would
    // hold up the window's first frames. The vectors go along as a shared copy; the faces picked are
    // positions in the records, which the job shares rather than copies (a copy of every record of a
    // large library would be tens of megabytes for the length of the build).
    QPointer<FingerprintIndex> self(this);
    struct Picked {
        std::vector<qsizetype> pending;
        QStringList stale; // names whose vector was made from another file
    };
    auto picking = Guarded::result(
        this, m_utilityPool,
        [records, vectors = m_vectors, files = m_files, misses = m_misses] {
            Picked picked;
            for (qsizetype i = 0; i < records.size(); ++i) {
                const FontRecord& record = records.at(i);
                const QString name = canonical(record.postScriptName);
                if (vectors.contains(name)) {
                    const auto file = files.constFind(name);
                    if (file == files.cend() || *file == fileOf(record))
                        continue;
                    picked.stale.append(name);
                } else {
                    const auto miss = misses.constFind(name);
                    if (miss != misses.constEnd() && *miss == fileOf(record))
                        continue;
                }
                picked.pending.push_back(i);
            }
            return picked;
        },
        [this](const Guarded::Failure& failure) { stopBuild(failure); });
    std::optional<Picked> picked = co_await picking;
    if (!picked)
        co_return;
    // A stale vector would go on finding the old design's neighbours until its face is drawn again.
    if (!picked->stale.isEmpty()) {
        for (const QString& name : std::as_const(picked->stale)) {
            m_vectors.remove(name);
            m_files.remove(name);
        }
        emit vectorsChanged();
    }
    std::vector<qsizetype> pending = std::move(picked->pending);
    if (pending.empty()) {
        setProgress(1);
        setIsBuilding(false);
        co_return;
    }

    const quint64 number = ++m_buildNumber;
    auto job = std::make_shared<Job>();
    job->records = std::move(records);
    job->pending = std::move(pending);
    job->compute = m_compute;
    job->report = [self, number](double progress) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, number, progress] {
                if (self)
                    self->showProgress(number, progress);
            },
            Qt::QueuedConnection);
    };
    const int threads = maxWorkers > 0 ? std::min(maxWorkers, m_pool->maxThreadCount()) : m_pool->maxThreadCount();
    job->workers = int(std::min<qsizetype>(threads, qsizetype(job->pending.size())));
    m_job = job;
    // The workers are started here, so that the waiting task never touches the pool, which goes with
    // the index.
    for (int i = 0; i < job->workers; ++i)
        m_pool->start([job] { job->work(); });

    auto computing = Guarded::result(
        this, m_utilityPool, [job] { return waitForJob(job); },
        [this](const Guarded::Failure& failure) { stopBuild(failure); });
    std::optional<Stored> fresh = co_await computing;
    if (!fresh)
        co_return;
    m_job.reset();

    if (!fresh->vectors.isEmpty()) {
        m_vectors.insert(fresh->vectors);
        m_files.insert(fresh->files);
        for (auto it = fresh->vectors.cbegin(); it != fresh->vectors.cend(); ++it)
            m_misses.remove(it.key());
        emit vectorsChanged();
    }
    m_misses.insert(fresh->misses);
    setProgress(1);

    if (!fresh->vectors.isEmpty() || !fresh->misses.isEmpty()) {
        auto saving = Guarded::result(
            this, m_utilityPool,
            [store = m_store, fresh = std::move(*fresh)]() mutable { saveFresh(store, std::move(fresh)); },
            [this](const Guarded::Failure& failure) { stopBuild(failure); });
        const bool stillThere = co_await saving;
        if (!stillThere)
            co_return;
    }
    // Every worker opened faces and drew glyphs: what they freed stays resident until released.
    MemoryRelease::releaseInBackground();
    setIsBuilding(false);
}

quint64 FingerprintIndex::nonLatinMask()
{
    static const quint64 mask = [] {
        quint64 result = 0;
        for (const char* id :
            { "arabic", "hebrew", "devanagari", "thai", "japanese", "korean", "chinese", "tamil", "bengali", "gujarati",
                "telugu", "kannada", "malayalam", "gurmukhi", "sinhala", "oriya", "myanmar", "lao", "khmer" })
            result |= ScriptCoverage::bit(QString::fromLatin1(id)).value_or(0);
        return result;
    }();
    return mask;
}

bool FingerprintIndex::isMadeForNonLatinScript(quint64 scriptMask)
{
    static const quint64 latinRows = [] {
        quint64 rows = 0;
        const QList<ScriptCoverage::Language>& table = ScriptCoverage::all();
        for (qsizetype i = 0; i < table.size() && i < 64; ++i) {
            if (table.at(i).group == QLatin1String("Latin"))
                rows |= quint64(1) << i;
        }
        return rows;
    }();
    if ((scriptMask & nonLatinMask()) == 0)
        return false;
    return 2 * std::popcount(scriptMask & latinRows) <= std::popcount(latinRows);
}

QList<FingerprintIndex::Match> FingerprintIndex::similar(
    const QString& postScriptName, const QList<FontRecord>& records, qsizetype limit, bool latinFocusOnly) const
{
    GLYPHORA_ASSERT_MAIN_THREAD();
    if (m_vectors.isEmpty())
        return {};
    const QString sourceName = canonical(postScriptName);
    const auto target = m_vectors.constFind(sourceName);
    if (target == m_vectors.constEnd())
        return {};
    const QList<float>& targetVector = *target;

    const FontRecord* source = nullptr;
    for (const FontRecord& record : records) {
        if (canonical(record.postScriptName) == sourceName) {
            source = &record;
            break;
        }
    }
    const bool latinFilter = latinFocusOnly && (!source || !isMadeForNonLatinScript(source->scriptMask));
    const bool monospace = source && source->isMonospace;
    const QString sourceFamily = source ? canonical(source->family) : QString();

    // Per record: its family key and score when it takes part.
    struct Candidate {
        QString family;
        float score = 0;
        bool takesPart = false;
    };
    std::vector<Candidate> candidates(size_t(records.size()));
    const float* targetData = targetVector.constData();
    const qsizetype length = targetVector.size();
    const auto score = [&](qsizetype from, qsizetype to) {
        const float* batch[kFacesPerBatch];
        qsizetype batchSlots[kFacesPerBatch];
        int filled = 0;
        const auto flush = [&] {
            if (filled == kFacesPerBatch) {
                float scores[kFacesPerBatch];
                dotProducts(targetData, batch, length, scores);
                for (int j = 0; j < kFacesPerBatch; ++j)
                    candidates[size_t(batchSlots[j])].score = ranked(scores[j]);
            } else {
                for (int j = 0; j < filled; ++j)
                    candidates[size_t(batchSlots[j])].score = ranked(dotProduct(targetData, batch[j], length));
            }
            filled = 0;
        };
        for (qsizetype i = from; i < to; ++i) {
            const FontRecord& record = records.at(i);
            if (latinFilter && isMadeForNonLatinScript(record.scriptMask))
                continue;
            if (record.isMonospace != monospace)
                continue;
            QString family = canonical(record.family);
            if (source && family == sourceFamily)
                continue;
            const auto vector = m_vectors.constFind(canonical(record.postScriptName));
            if (vector == m_vectors.constEnd())
                continue;
            Candidate& candidate = candidates[size_t(i)];
            candidate.family = std::move(family);
            candidate.takesPart = true;
            // A vector of another length, or an empty one, takes part with a score of 0.
            if (vector->size() != length || length == 0)
                continue;
            batch[filled] = vector->constData();
            batchSlots[filled] = i;
            if (++filled == kFacesPerBatch)
                flush();
        }
        flush();
    };
    if (records.size() > m_parallelSearchAbove) {
        // Each chunk writes its own slots; the map and the records are only read while the main thread
        // waits here, so the result is the sequential one.
        constexpr qsizetype kChunk = 512;
        std::vector<qsizetype> starts;
        for (qsizetype start = 0; start < records.size(); start += kChunk)
            starts.push_back(start);
        QtConcurrent::blockingMap(
            m_searchPool, starts, [&](qsizetype start) { score(start, std::min(start + kChunk, records.size())); });
    } else {
        score(0, records.size());
    }

    // The best face of each family in record order: a later face replaces it only with a higher score.
    // Faces of a family usually follow one another, so the last family is checked before the map.
    QHash<QString, qsizetype> slotOfFamily;
    std::vector<qsizetype> best; // record index per family, in the order families are met
    const QString* lastFamily = nullptr;
    qsizetype lastSlot = 0;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const Candidate& candidate = candidates[size_t(i)];
        if (!candidate.takesPart)
            continue;
        qsizetype slot = 0;
        if (lastFamily && *lastFamily == candidate.family) {
            slot = lastSlot;
        } else if (const auto found = slotOfFamily.constFind(candidate.family); found != slotOfFamily.constEnd()) {
            slot = *found;
        } else {
            slot = qsizetype(best.size());
            slotOfFamily.insert(candidate.family, slot);
            best.push_back(i);
        }
        lastFamily = &candidate.family;
        lastSlot = slot;
        if (candidate.score > candidates[size_t(best[size_t(slot)])].score)
            best[size_t(slot)] = i;
    }
    std::stable_sort(best.begin(), best.end(),
        [&](qsizetype a, qsizetype b) { return candidates[size_t(a)].score > candidates[size_t(b)].score; });

    QList<Match> matches;
    const qsizetype count = std::min(qsizetype(best.size()), std::max<qsizetype>(limit, 0));
    matches.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        matches.append({ records.at(best[size_t(i)]), candidates[size_t(best[size_t(i)])].score });
    return matches;
}
