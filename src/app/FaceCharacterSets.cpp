/*
 * Caches each face's mapped characters as merged code-point ranges, keyed by file path and then
 * PostScript name, and checked against the file stamp on each lookup. ranges() looks up under the
 * mutex, reads the font unlocked on a miss, and then stores the result. shared() turns equal range
 * lists into one allocation, tracked through weak pointers. coverAll takes every cached set under
 * one lock, reads only the misses, and tests each required character by binary search. warmUp
 * fills the cache on a pool thread.
 */
#include "app/FaceCharacterSets.h"

#include "core/RecordFace.h"
#include "platform/FontFace.h"
#include "platform/ThreadPools.h"
#include "platform/WorkPools.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

std::optional<std::shared_ptr<const FaceCharacterSets::Ranges>> FaceCharacterSets::current(
    const Sets& sets, const FontRecord& face)
{
    const auto file = sets.constFind(face.filePath);
    if (file == sets.constEnd())
        return std::nullopt;
    for (const Entry& entry : *file) {
        // An entry from an older file version counts as absent, so the face is read again.
        if (entry.postScriptName == face.postScriptName)
            return entry.file == face.fileStamp() ? std::optional(entry.set) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<FaceCharacterSets::Ranges> FaceCharacterSets::read(const FontRecord& face)
{
    if (face.filePath.isEmpty())
        return std::nullopt;
    // The face inside this very file: a face some other file registers under that name never stands in.
    const std::optional<FontFace> opened = RecordFace::open(face);
    if (!opened)
        return std::nullopt;
    Ranges ranges;
    for (const char32_t character : opened->characterSet()) {
        // Adjacent code points extend the last range: 0x41, 0x42, 0x43, 0x61 give [0x41,0x43] and
        // [0x61,0x61].
        if (!ranges.empty() && ranges.back().second + 1 == character)
            ranges.back().second = character;
        else
            ranges.emplace_back(character, character);
    }
    return ranges;
}

bool FaceCharacterSets::covers(const Ranges& ranges, char32_t character)
{
    // The first range starting after the character is found, and only the range before it can hold
    // the character. With [0x41,0x5a] and [0x61,0x7a], 0x62 falls in the second range. 0x5f lands
    // after [0x41,0x5a] ends, so it is not covered.
    const auto it = std::upper_bound(ranges.begin(), ranges.end(), character,
        [](char32_t c, const std::pair<char32_t, char32_t>& r) { return c < r.first; });
    return it != ranges.begin() && character <= std::prev(it)->second;
}

std::shared_ptr<const FaceCharacterSets::Ranges> FaceCharacterSets::ranges(const FontRecord& face)
{
    {
        std::lock_guard lock(m_mutex);
        if (auto set = current(m_sets, face))
            return *set;
    }
    std::optional<Ranges> read = FaceCharacterSets::read(face);
    std::lock_guard lock(m_mutex);
    const std::shared_ptr<const Ranges> set = read ? shared(std::move(*read)) : nullptr;
    QList<Entry>& entries = m_sets[face.filePath];
    const auto it = std::find_if(entries.begin(), entries.end(),
        [&](const Entry& entry) { return entry.postScriptName == face.postScriptName; });
    // An unreadable face is stored too, with a null set, so it is not read again until its file
    // changes.
    const Entry entry { face.postScriptName, face.fileStamp(), set };
    if (it == entries.end())
        entries.append(entry);
    else
        *it = entry;
    return set;
}

std::shared_ptr<const FaceCharacterSets::Ranges> FaceCharacterSets::shared(Ranges ranges)
{
    // The hash is built from the size and both ends of each range. A match is then confirmed by
    // comparing the ranges, since different sets can share a hash.
    size_t hash = qHash(ranges.size());
    for (const auto& [first, last] : ranges)
        hash = qHashMulti(hash, first, last);
    std::vector<std::weak_ptr<const Ranges>>& candidates = m_distinct[hash];
    std::erase_if(candidates, [](const std::weak_ptr<const Ranges>& candidate) { return candidate.expired(); });
    for (const std::weak_ptr<const Ranges>& candidate : candidates) {
        std::shared_ptr<const Ranges> held = candidate.lock();
        if (held && *held == ranges)
            return held;
    }
    auto set = std::make_shared<const Ranges>(std::move(ranges));
    candidates.push_back(set);
    return set;
}

std::vector<bool> FaceCharacterSets::coverAll(
    const std::vector<const FontRecord*>& faces, const QList<char32_t>& required, QThreadPool* pool)
{
    std::vector<std::shared_ptr<const Ranges>> sets(faces.size());
    QList<size_t> missing;
    {
        std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < faces.size(); ++i) {
            if (auto set = current(m_sets, *faces[i]))
                sets[i] = std::move(*set);
            else
                missing.append(i);
        }
    }
    if (!missing.isEmpty()) {
        // Each call writes its own index of sets, and ranges() locks the cache itself.
        const auto readOne = [this, &faces, &sets](size_t i) { sets[i] = ranges(*faces[i]); };
        // With a single miss or no pool, the reading happens on the calling thread.
        if (missing.size() == 1 || !pool)
            std::for_each(missing.begin(), missing.end(), readOne);
        else
            QtConcurrent::blockingMap(pool, missing, readOne);
    }

    std::vector<bool> result(faces.size(), false);
    for (size_t i = 0; i < faces.size(); ++i) {
        const Ranges* set = sets[i].get();
        if (!set)
            continue;
        // An empty required list matches every readable face. An unreadable face stays false.
        result[i] = std::all_of(
            required.begin(), required.end(), [set](char32_t character) { return covers(*set, character); });
    }
    return result;
}

void FaceCharacterSets::warmUp(QList<FontRecord> faces, QThreadPool* pool)
{
    // Raising the generation makes any earlier warm-up stop before its next face.
    const quint64 generation = ++m_generation;
    std::weak_ptr<FaceCharacterSets> weak = weak_from_this();
    const auto run = [weak, generation, faces = std::move(faces)] {
        for (const FontRecord& face : faces) {
            // The weak pointer is locked anew for each face, so the owner can be destroyed mid-run
            // and the loop then ends.
            const std::shared_ptr<FaceCharacterSets> self = weak.lock();
            if (!self || self->m_generation != generation || WorkPools::isStopping())
                return;
            self->ranges(face);
        }
    };
    poolOrGlobal(pool)->start(run);
}
