#include "app/FaceCharacterSets.h"

#include "platform/FontFace.h"
#include "platform/PostScriptResolver.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentMap>
#include <QThreadPool>

#include <algorithm>

namespace {

bool sameFile(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

}  // namespace

QString FaceCharacterSets::key(const FontRecord& face)
{
    return face.filePath + QChar(0) + face.postScriptName + QChar(0) + QString::number(face.fileSize) + QChar(0)
        + QString::number(face.mtime, 'g', 17);
}

std::optional<FaceCharacterSets::Ranges> FaceCharacterSets::read(const FontRecord& face)
{
    if (face.filePath.isEmpty())
        return std::nullopt;
    // The resolver looks the name up inside this very file; when the file holds no such face it answers
    // the face some other file registers under that name, which must not stand in for this one.
    const std::optional<FaceLocation> location
        = PostScriptResolver::shared().resolve(face.postScriptName, face.filePath);
    if (!location || !sameFile(location->filePath, face.filePath))
        return std::nullopt;
    const std::optional<FontFace> opened = FontFace::open(*location);
    if (!opened)
        return std::nullopt;
    Ranges ranges;
    for (const char32_t character : opened->characterSet()) {
        if (!ranges.empty() && ranges.back().second + 1 == character)
            ranges.back().second = character;
        else
            ranges.emplace_back(character, character);
    }
    return ranges;
}

bool FaceCharacterSets::covers(const Ranges& ranges, char32_t character)
{
    const auto it = std::upper_bound(ranges.begin(), ranges.end(), character,
                                     [](char32_t c, const std::pair<char32_t, char32_t>& r) { return c < r.first; });
    return it != ranges.begin() && character <= std::prev(it)->second;
}

std::shared_ptr<const FaceCharacterSets::Ranges> FaceCharacterSets::ranges(const FontRecord& face)
{
    const QString faceKey = key(face);
    {
        std::lock_guard lock(m_mutex);
        if (const auto it = m_sets.constFind(faceKey); it != m_sets.constEnd())
            return *it;
    }
    std::optional<Ranges> read = FaceCharacterSets::read(face);
    std::shared_ptr<const Ranges> set = read ? std::make_shared<const Ranges>(std::move(*read)) : nullptr;
    std::lock_guard lock(m_mutex);
    m_sets.insert(faceKey, set);
    return set;
}

QList<bool> FaceCharacterSets::coverAll(const QList<FontRecord>& faces, const QList<char32_t>& required,
                                        QThreadPool* pool)
{
    std::vector<std::shared_ptr<const Ranges>> sets(size_t(faces.size()));
    QList<qsizetype> missing;
    {
        std::lock_guard lock(m_mutex);
        for (qsizetype i = 0; i < faces.size(); ++i) {
            if (const auto it = m_sets.constFind(key(faces[i])); it != m_sets.constEnd())
                sets[size_t(i)] = *it;
            else
                missing.append(i);
        }
    }
    if (!missing.isEmpty()) {
        const auto readOne = [this, &faces, &sets](qsizetype i) { sets[size_t(i)] = ranges(faces[i]); };
        if (missing.size() == 1 || !pool)
            std::for_each(missing.begin(), missing.end(), readOne);
        else
            QtConcurrent::blockingMap(pool, missing, readOne);
    }

    QList<bool> result(faces.size(), false);
    for (qsizetype i = 0; i < faces.size(); ++i) {
        const Ranges* set = sets[size_t(i)].get();
        if (!set)
            continue;
        result[i] = std::all_of(required.begin(), required.end(),
                                [set](char32_t character) { return covers(*set, character); });
    }
    return result;
}

void FaceCharacterSets::warmUp(QList<FontRecord> faces, QThreadPool* pool)
{
    const quint64 generation = ++m_generation;
    std::weak_ptr<FaceCharacterSets> weak = weak_from_this();
    const auto run = [weak, generation, faces = std::move(faces)] {
        for (const FontRecord& face : faces) {
            const std::shared_ptr<FaceCharacterSets> self = weak.lock();
            if (!self || self->m_generation != generation)
                return;
            self->ranges(face);
        }
    };
    (pool ? pool : QThreadPool::globalInstance())->start(run);
}

void FaceCharacterSets::clear()
{
    ++m_generation;
    std::lock_guard lock(m_mutex);
    m_sets.clear();
}
