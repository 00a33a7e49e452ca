#pragma once

#include "platform/FaceLocation.h"
#include "platform/FontDescriptor.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <shared_mutex>

// Finds a face by PostScript name for everything that must open the exact face later (rendering,
// fingerprints, the inspector). Every font enumeration feeds it (the first face of a name in an
// enumeration wins, a later enumeration updates what it lists and keeps the rest); a name the
// enumerations never met can still be found in the file a record names, by reading that file's faces.
// Names compare by canonical equivalence. Safe from any thread.
class PostScriptResolver {
public:
    // The process's resolver, the one the font enumeration fills.
    static PostScriptResolver& shared();

    void update(const QList<FontDescriptor>& descriptors);
    void remember(const QString& postScriptName, const FaceLocation& location);

    // From what the enumerations listed.
    std::optional<FaceLocation> resolve(const QString& postScriptName) const;
    // The face of that name inside filePath when the file holds one (read once, then remembered);
    // otherwise what resolve(postScriptName) gives. An empty filePath is resolve(postScriptName).
    std::optional<FaceLocation> resolve(const QString& postScriptName, const QString& filePath);

    void clear();
    // Forgets what was read of these files (all of them without an argument): they were rewritten, or
    // the index is rebuilt, and their faces may lie elsewhere in them now.
    void forgetFileReads(const QSet<QString>& paths);
    void forgetFileReads();

private:
    mutable std::shared_mutex m_mutex;
    QHash<QString, FaceLocation> m_byName;
    // Faces found by reading a given file: file path → (name → location).
    QHash<QString, QHash<QString, FaceLocation>> m_byFile;
    // The names a file's tables gave without opening its faces (see PostScriptNames): some of its faces
    // only, so a name not among them is looked for by reading the file.
    QHash<QString, QHash<QString, FaceLocation>> m_byTables;
};
