#pragma once

#include <QString>
#include <QStringList>

// Every file this process maps while one lives, seen at the mapping itself: a mapping undone at once (as
// fontconfig's and FreeType's reading of a font is) leaves nothing in /proc/self/maps to look at after.
// The test programs export their own mmap for this (see tests/CMakeLists.txt), which every library's
// call reaches first.
//
// cutWhenMapped: a file cut short the moment it is mapped, before the mapper reads it, as another
// program rewriting it at that moment would: reading the mapping then raises SIGBUS.
class MappedFiles {
public:
    explicit MappedFiles(const QString& cutWhenMapped = {});
    ~MappedFiles();
    MappedFiles(const MappedFiles&) = delete;
    MappedFiles& operator=(const MappedFiles&) = delete;

    // The files mapped so far that lie in one of these folders (paths as the kernel resolves them).
    QStringList inside(const QStringList& folders) const;
};
