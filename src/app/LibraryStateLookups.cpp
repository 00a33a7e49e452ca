// Sidebar counts, language counts, record lookups and the activation state of a family.
#include "app/LibraryState.h"

#include "core/ScriptCoverage.h"
#include "library/ActivationManager.h"
#include "library/FolderLibrary.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <algorithm>

LibraryState::LibraryCounts LibraryState::counts() const
{
    // The cached counts are reused while the family count equals the count stored alongside them;
    // any other size recomputes them and refills the cache.
    if (m_countsCache && m_countsCache->first == m_families.size())
        return m_countsCache->second;
    LibraryCounts counts;
    for (const FontFamily& family : m_families) {
        // Each family adds one to the bucket of its representative face's classification, so a
        // family of many faces still counts once there.
        ++counts.byClass[family.representativeFace().classification];
        // A family counts once as variable if any of its faces is variable, and likewise once as
        // color below.
        if (containsFlag(family.faces, &FontRecord::isVariable))
            ++counts.variable;
        if (containsFlag(family.faces, &FontRecord::isColor))
            ++counts.color;
    }
    m_countsCache.emplace(m_families.size(), counts);
    return counts;
}

LibraryState::LanguageCounts LibraryState::languageCounts() const
{
    if (m_languageCountsCache && m_languageCountsCache->first == m_families.size())
        return m_languageCountsCache->second;
    const QList<ScriptCoverage::Language>& rows = ScriptCoverage::all();
    // Bit i of a face's scriptMask stands for rows[i], and a 64-bit mask can only address the
    // first 64 rows.
    const qsizetype rowCount = std::min<qsizetype>(rows.size(), 64);
    LanguageCounts counts;
    for (const FontFamily& family : m_families) {
        // The faces' masks are ORed together so a language counts once per family; masks 0b101 and
        // 0b100 give 0b101, adding one to rows 0 and 2.
        quint64 covered = 0;
        for (const FontRecord& face : family.faces)
            covered |= face.scriptMask;
        for (qsizetype i = 0; covered != 0 && i < rowCount; ++i) {
            if (covered & (quint64(1) << i))
                ++counts[rows[i].id];
        }
    }
    m_languageCountsCache.emplace(m_families.size(), counts);
    return counts;
}

std::optional<FontRecord> LibraryState::record(const QString& postScriptName) const
{
    // The name index is built on the first lookup and reused afterwards.
    if (!m_recordIndex) {
        QHash<QString, qsizetype> index;
        index.reserve(m_allRecords.size());
        for (qsizetype i = 0; i < m_allRecords.size(); ++i) {
            // Keys are NFC-normalized so composed and decomposed spellings match; when names
            // repeat, the earliest record keeps the slot.
            const QString key = Text::nfc(m_allRecords[i].postScriptName);
            if (!index.contains(key))
                index.insert(key, i);
        }
        m_recordIndex = std::move(index);
    }
    // The query is normalized the same way as the keys before the lookup.
    const auto it = m_recordIndex->constFind(Text::nfc(postScriptName));
    if (it == m_recordIndex->constEnd())
        return std::nullopt;
    return m_allRecords[*it];
}

std::optional<FontFamily> LibraryState::familyNamed(const QString& name) const
{
    const auto it = m_familyByName.constFind(Text::nfc(name));
    if (it == m_familyByName.constEnd())
        return std::nullopt;
    return *it;
}

LibraryState::ActivationState LibraryState::activationState(const FontFamily& family) const
{
    qsizetype managed = 0;
    qsizetype active = 0;
    // Only faces lying inside a watched folder reach the visitor, so faces elsewhere count neither
    // as managed nor active.
    forEachManagedFace(family, [&](const FontRecord&, bool isActive) {
        ++managed;
        if (isActive)
            ++active;
    });
    // A family with no face in any watched folder is reported as system.
    if (managed == 0)
        return ActivationState::system;
    if (active == 0)
        return ActivationState::inactive;
    // With three managed faces, three active gives active and one active gives partial.
    return active == managed ? ActivationState::active : ActivationState::partial;
}

QList<FontRecord> LibraryState::inactiveFaces(const FontFamily& family) const
{
    QList<FontRecord> faces;
    forEachManagedFace(family, [&](const FontRecord& face, bool isActive) {
        if (!isActive)
            faces.append(face);
    });
    return faces;
}

void LibraryState::forEachManagedFace(
    const FontFamily& family, const std::function<void(const FontRecord&, bool isActive)>& visit) const
{
    QStringList prefixes;
    for (const WatchedFolder& folder : m_folderLibrary.folders())
        prefixes.append(Paths::folderPrefix(folder.path));
    // The active set is read once per call and shared by every face's check.
    const QSet<QString> activePaths = m_activation.activePaths();
    for (const FontRecord& face : family.faces) {
        const bool inFolder = std::any_of(prefixes.cbegin(), prefixes.cend(),
            [&](const QString& prefix) { return face.filePath.startsWith(prefix); });
        if (inFolder) {
            const QString linked = linkedFileOf(face.filePath, activePaths);
            // The linked path is checked both as stored and in NFC form.
            visit(face, activePaths.contains(linked) || activePaths.contains(Text::nfc(linked)));
        }
    }
}

// Returns the path itself when active, otherwise the first active entry among its twins, otherwise
// the unchanged path.
QString LibraryState::linkedFileOf(const QString& path, const QSet<QString>& activePaths) const
{
    const auto isActive = [&activePaths](const QString& file) {
        return activePaths.contains(file) || activePaths.contains(Text::nfc(file));
    };
    if (isActive(path))
        return path;
    const auto twins = m_twinsOf.constFind(path);
    if (twins == m_twinsOf.cend())
        return path;
    const auto linked = std::find_if(twins->cbegin(), twins->cend(), isActive);
    return linked != twins->cend() ? *linked : path;
}

QStringList LibraryState::managedPaths(const FontFamily& family) const
{
    QStringList paths;
    const FolderLibrary& folders = m_folderLibrary;
    const QSet<QString> activePaths = m_activation.activePaths();
    for (const FontRecord& face : family.faces) {
        // Folder membership here comes from folderContaining, not the prefix test used by
        // forEachManagedFace.
        if (folders.folderContaining(face.filePath))
            paths.append(linkedFileOf(face.filePath, activePaths));
    }
    return paths;
}
