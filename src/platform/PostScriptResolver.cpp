/*
 * Keeps three maps under one shared_mutex: names from the enumerations, names found by opening a
 * file's faces, and names read from a file's tables alone. Lookups take the shared lock and
 * writers the unique one. resolve with a file path first takes the enumeration's answer if it lies
 * in that file, then a full read, then the table read, and at last opens every face. It remembers
 * each file read, until forgetFileReads or clear drops it.
 */
#include "platform/PostScriptResolver.h"

#include "platform/FontSystem.h"
#include "platform/PostScriptNames.h"
#include "platform/Text.h"

#include <QSet>

#include <mutex>

PostScriptResolver& PostScriptResolver::shared()
{
    // A function-local static is built once, even when several threads make the first call
    // together.
    static PostScriptResolver resolver;
    return resolver;
}

void PostScriptResolver::update(const QList<FontDescriptor>& descriptors)
{
    std::unique_lock lock(m_mutex);
    QSet<QString> updated;
    for (const FontDescriptor& descriptor : descriptors) {
        if (descriptor.postScriptName.isEmpty() || !descriptor.location.isValid())
            continue;
        const QString key = Text::nfc(descriptor.postScriptName);
        // updated keeps the first descriptor of each name within this call, while insert
        // overwrites what earlier calls stored; names this call does not list keep their old
        // location.
        if (updated.contains(key))
            continue;
        updated.insert(key);
        m_byName.insert(key, descriptor.location);
    }
}

void PostScriptResolver::remember(const QString& postScriptName, const FaceLocation& location)
{
    if (postScriptName.isEmpty() || !location.isValid())
        return;
    std::unique_lock lock(m_mutex);
    m_byName.insert(Text::nfc(postScriptName), location);
}

std::optional<FaceLocation> PostScriptResolver::resolve(const QString& postScriptName) const
{
    // The key is normalized before the lock is taken, so that work never holds up writers.
    const QString key = Text::nfc(postScriptName);
    std::shared_lock lock(m_mutex);
    const auto it = m_byName.constFind(key);
    if (it == m_byName.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<FaceLocation> PostScriptResolver::resolve(const QString& postScriptName, const QString& filePath)
{
    if (filePath.isEmpty())
        return resolve(postScriptName);
    const QString key = Text::nfc(postScriptName);
    std::optional<QHash<QString, FaceLocation>> hinted;
    {
        std::shared_lock lock(m_mutex);
        // The enumeration's location is taken only when it lies in the requested file; otherwise
        // the file's own faces decide.
        if (const auto it = m_byName.constFind(key); it != m_byName.constEnd() && it->filePath == filePath)
            return *it;
        if (const auto file = m_byFile.constFind(filePath); file != m_byFile.constEnd()) {
            if (const auto it = file->constFind(key); it != file->constEnd())
                return *it;
            // This file was read already and holds no such face.
            const auto fallback = m_byName.constFind(key);
            // The file was fully read and holds no such name, so the enumeration's location is
            // returned, even when it lies in another file.
            return fallback == m_byName.constEnd() ? std::nullopt : std::optional(*fallback);
        }
        // The map is copied out because it is used after the shared lock is released.
        if (const auto file = m_byTables.constFind(filePath); file != m_byTables.constEnd())
            hinted = *file;
    }
    // The names the file's tables give at once: a name among them needs no face opened.
    if (!hinted) {
        QHash<QString, FaceLocation> names;
        // The tables are read from FontSystem::realFilePath(filePath), but the result is cached
        // under filePath as given.
        for (const auto& [name, location] : PostScriptNames::ofFile(FontSystem::realFilePath(filePath)))
            names.insert(Text::nfc(name), location);
        std::unique_lock lock(m_mutex);
        // insert replaces whatever another thread stored for this file meanwhile, and hinted takes
        // the stored copy.
        hinted = m_byTables.insert(filePath, names).value();
    }
    if (const auto it = hinted->constFind(key); it != hinted->constEnd())
        return *it;
    // Read outside the lock: it opens every face of the file.
    QHash<QString, FaceLocation> faces;
    // descriptorsOfFile opens every face, so it runs without the lock and other lookups go on
    // meanwhile.
    for (const FontDescriptor& descriptor : FontSystem::descriptorsOfFile(filePath)) {
        if (!descriptor.postScriptName.isEmpty())
            faces.insert(Text::nfc(descriptor.postScriptName), descriptor.location);
    }
    std::unique_lock lock(m_mutex);
    // The result is stored even when empty, so a later lookup in this file takes the branch at 471
    // without reading the file again.
    m_byFile.insert(filePath, faces);
    if (const auto it = faces.constFind(key); it != faces.constEnd())
        return *it;
    const auto fallback = m_byName.constFind(key);
    return fallback == m_byName.constEnd() ? std::nullopt : std::optional(*fallback);
}

void PostScriptResolver::forgetFileReads(const QSet<QString>& paths)
{
    std::unique_lock lock(m_mutex);
    for (const QString& path : paths) {
        m_byFile.remove(path);
        // Only the per-file reads are dropped; m_byName keeps what the enumerations listed.
        m_byTables.remove(path);
    }
}

void PostScriptResolver::forgetFileReads()
{
    std::unique_lock lock(m_mutex);
    m_byFile.clear();
    m_byTables.clear();
}

void PostScriptResolver::clear()
{
    std::unique_lock lock(m_mutex);
    m_byName.clear();
    m_byFile.clear();
    m_byTables.clear();
}
