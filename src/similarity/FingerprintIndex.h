#pragma once

#include "core/FontIndexStore.h"
#include "core/FontRecord.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QThreadPool;
namespace Guarded {
struct Failure;
}

// The glyph-shape fingerprints of the library's faces by PostScript name (NFC), the background build of
// the missing ones, and the search for the faces of other families that look most like a given face.
// Confined to the main thread; views observe `vectors`, `isBuilding` and `progress`.
//
// Build phases and budget:
//   1. off the main thread, the faces without a vector (one hash lookup per record), less those that gave
//      none before from the same file (same path, size and time): a face without Latin letters to draw
//      gives none whenever it is tried, and a large library holds thousands of them; with them the faces
//      whose vector was made from another file than the record's, whose vectors then leave the map;
//   2. the fingerprints of those names, computed on this index's own pool (all cores, low priority) by
//      workers that each take the next name until none is left, awaited by a utility-pool task that
//      only waits (never a blocking loop on the pool it holds a thread of);
//      one lock guards the results and the done counter together; every 100th vector made queues its
//      progress to the main thread, where it lands only while this index and its build still exist;
//   3. on the main thread, the fresh vectors merged in one change; progress 1;
//   4. on a utility-pool task, the fresh vectors (only those) saved with the faces that gave none,
//      awaited before isBuilding clears.
// Nothing waits for a build at quit: destroying the index stops its workers from taking further names;
// only the faces being drawn at that moment finish, a matter of milliseconds.
//
// Vectors are never pruned here: those of faces that left the library stay in memory. The store drops
// them, and those whose file changed, with the save of the records (FontIndexStore::replaceAll).
class FingerprintIndex : public QObject {
    Q_OBJECT
    Q_PROPERTY(FingerprintIndex::Vectors vectors READ vectors WRITE setVectors NOTIFY vectorsChanged)
    Q_PROPERTY(bool isBuilding READ isBuilding NOTIFY isBuildingChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)

public:
    using Vectors = QHash<QString, QList<float>>;
    // The vector of one face, or nothing; called on worker threads, many at once.
    using Compute = std::function<std::optional<QList<float>>(const FontRecord& face)>;

    struct Match {
        FontRecord face;
        float score = 0;
    };

    struct Dependencies {
        // The fingerprint of the face the record names in its own file; absent: Fingerprint::compute.
        Compute compute;
        // Where the build's waiting task and its save run; absent: the program's utility pool.
        QThreadPool* utilityPool = nullptr;
        // Where large searches spread their dot products; absent: the program's user-initiated pool.
        QThreadPool* searchPool = nullptr;
        // Workers of the index's own pool; 0: one per core.
        int buildThreads = 0;
        // Above this many records a search spreads its dot products over the search pool.
        qsizetype parallelSearchAbove = 2000;
    };

    static constexpr qint64 kProgressInterval = 100;

    // The store is shared with the build's save, which may outlive the index; none when it did not open.
    explicit FingerprintIndex(std::shared_ptr<FontIndexStore> store, QObject* parent = nullptr);
    FingerprintIndex(std::shared_ptr<FontIndexStore> store, Dependencies dependencies, QObject* parent = nullptr);
    ~FingerprintIndex() override;

    FontIndexStore* store() const { return m_store.get(); }

    // The faces that gave no vector, by PostScript name (NFC), with the file each was tried on.
    using Misses = QHash<QString, FontIndexStore::FileIdentity>;
    struct Stored {
        Vectors vectors;
        Misses misses;
        // The file each vector was made from, where known, by PostScript name (NFC).
        FontIndexStore::FingerprintFiles files;
    };
    // The store's vectors and misses of this program's drawing engine, keys in NFC; the rows of another
    // engine are deleted first. Blocks on the store: call it off the main thread.
    static Stored readStored(const std::shared_ptr<FontIndexStore>& store);
    // Reads the stored vectors on a utility-pool thread and assigns them in one change, once per index:
    // every row the store gains afterwards comes from this index's builds, which hold it already, so a
    // second read could only cost the memory of a second copy. Vectors a build made before the read
    // arrived are kept. True once the stored vectors are in (or without a store); false while another
    // caller's read is under way (that caller goes on) and when the index went away meanwhile.
    QCoro::Task<bool> loadStored();

    const Vectors& vectors() const { return m_vectors; }
    // Keys are taken in NFC; observers hear of it only when the map differs as a whole.
    void setVectors(Vectors vectors);
    bool isBuilding() const { return m_isBuilding; }
    double progress() const { return m_progress; }
    // Why the last build stopped short, until the next build starts.
    const std::optional<QString>& buildFailure() const { return m_buildFailure; }

    // Computes and saves the vectors of the faces that have none, except those that gave none before from
    // the same file. A vector made from another file than the record's (a font replaced in place, or by
    // another of its name) is dropped at once and made again. A call while a build runs, or without a store, changes
    // nothing; a build with nothing to compute only sets progress to 1. A build whose work fails stops there and keeps
    // the vectors it had, with buildFailure saying why. maxWorkers, when above 0, runs the build on at most
    // that many of the pool's threads: each worker holds a face open (a CJK collection member costs
    // FreeType several megabytes), so a build that follows other heavy work can be kept from adding to
    // its peak.
    QCoro::Task<> build(QList<FontRecord> records, int maxWorkers = 0);

    // For the face of that name: the best-scoring face of each other family, best first, at most limit.
    // The score is the dot product of the two vectors (0 for vectors of unequal length). With
    // latinFocusOnly, faces made for a non-Latin script (isMadeForNonLatinScript) are left out unless the
    // face itself is one; monospaced faces only meet monospaced faces. Equal scores keep the earlier
    // record within a family and the family met first across families; a score that is not a number (a
    // stored vector holding one) counts as minus infinity.
    QList<Match> similar(
        const QString& postScriptName, const QList<FontRecord>& records, qsizetype limit, bool latinFocusOnly) const;

    // The coverage bits of the scripts whose fonts carry a generic Latin: Arabic, Hebrew, the Indic,
    // South-East and East Asian scripts.
    static quint64 nonLatinMask();
    // Whether a face of that coverage was made for one of the scripts of nonLatinMask(), its Latin only a
    // companion: it covers such a script and at most half of the coverage table's Latin rows. A font made
    // for those scripts carries no Latin, the basic letters or the Western European accents at most
    // (7 of the 14 rows for Noto Sans CJK, none for Noto Sans Arabic); the Latin designs that also cover
    // them (DejaVu, Liberation, FreeFont) cover nearly every row.
    static bool isMadeForNonLatinScript(quint64 scriptMask);

signals:
    void vectorsChanged();
    void isBuildingChanged();
    void progressChanged();
    void buildFailureChanged();

private:
    struct Job;

    void setIsBuilding(bool building);
    void setBuildFailure(const std::optional<QString>& failure);
    void stopBuild(const Guarded::Failure& failure);
    void setProgress(double progress);
    void showProgress(quint64 build, double progress);
    // Waits, on a utility-pool thread, for the job's workers on the index's pool; their results.
    static Stored waitForJob(std::shared_ptr<Job> job);

    std::shared_ptr<FontIndexStore> m_store;
    Compute m_compute;
    QThreadPool* m_utilityPool;
    QThreadPool* m_searchPool;
    qsizetype m_parallelSearchAbove;
    std::unique_ptr<QThreadPool> m_pool;
    std::shared_ptr<Job> m_job; // the running build's loop, while it computes
    enum class StoreRead { pending, reading, done };
    StoreRead m_storeRead = StoreRead::pending;
    quint64 m_buildNumber = 0;

    Vectors m_vectors;
    FontIndexStore::FingerprintFiles m_files; // the file each vector was made from, where known
    Misses m_misses;
    bool m_isBuilding = false;
    double m_progress = 0;
    std::optional<QString> m_buildFailure;
};
