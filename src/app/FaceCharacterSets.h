#pragma once

#include "core/FontRecord.h"

#include <QHash>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class QThreadPool;

// The characters each face maps, read from the face's own file (the member of a collection or the named
// instance its PostScript name picks there) and kept as sorted code-point ranges. A face is read once
// per file version (path, size, modification time and inode): the required-characters filter asks again on
// every keystroke. A face whose file cannot be read, or whose file holds no face of that name, has no
// set: no other font ever stands in for it.
//
// Faces with the same characters share one set: the weights and styles of a family, and many families of
// one foundry, map the same characters, and a large library would otherwise hold thousands of copies.
//
// Safe from any thread; reading runs unlocked, so two threads may read one face at the same time.
// Shared with the background warm-up, which may outlive its owner.
class FaceCharacterSets : public std::enable_shared_from_this<FaceCharacterSets> {
public:
    // Sorted, disjoint, inclusive ranges.
    using Ranges = std::vector<std::pair<char32_t, char32_t>>;

    // Reads the faces not read yet, spread over the pool, and answers for each face whether it maps
    // every required character; false for a face that cannot be read.
    std::vector<bool> coverAll(
        const std::vector<const FontRecord*>& faces, const QList<char32_t>& required, QThreadPool* pool);

    // The face's set, read now when it was not read before; nothing for an unreadable face.
    std::shared_ptr<const Ranges> ranges(const FontRecord& face);

    // Reads the faces' sets one after another on one thread of the pool, so that the filter finds them
    // ready; a later warm-up stops the one under way.
    void warmUp(QList<FontRecord> faces, QThreadPool* pool);

    static bool covers(const Ranges& ranges, char32_t character);
    // Reads the face from its file, bypassing the cache.
    static std::optional<Ranges> read(const FontRecord& face);

private:
    struct Entry {
        QString postScriptName;
        FileStamp file;
        std::shared_ptr<const Ranges> set; // null: the face could not be read
    };
    // File path → its faces read so far (one for most files). Keyed by the path alone so that a lookup
    // hashes the record's own text without building a key.
    using Sets = QHash<QString, QList<Entry>>;

    // The entry's set when it was read from the face's current file version.
    static std::optional<std::shared_ptr<const Ranges>> current(const Sets& sets, const FontRecord& face);

    // The set some face already holds with these ranges, or this one. Called with m_mutex held.
    std::shared_ptr<const Ranges> shared(Ranges ranges);

    std::atomic<quint64> m_generation { 0 };
    std::mutex m_mutex;
    Sets m_sets;
    // The distinct sets faces hold, by a hash of their ranges; a set no face holds any more goes.
    std::unordered_map<size_t, std::vector<std::weak_ptr<const Ranges>>> m_distinct;
};
