#pragma once

#include <QStringList>

// Which files this process maps into its memory, for tests that hold that a user's font file is only ever
// read: a mapped file rewritten or cut short by another program kills the process at its next touch.
//
// /proc/self/maps shows what is mapped now; a face opened, read and closed again leaves nothing there.
// So every mmap of a file made through the C library's entry point (FreeType, fontconfig, Qt and our
// own code all call it) is also noted, by the path its descriptor names, until forget().
// The mmap of this file stands in front of the C library's in every test program it is linked into; it
// only notes, and maps exactly as asked.
namespace MappedFiles {

// The files /proc/self/maps lists now, each once.
QStringList listedNow();
// Every file mapped since the process started or the last forget(), mapped still or not, each once.
QStringList everMapped();
void forget();
// Those of the paths inside one of the folders (their real paths: links resolved, as the kernel names a
// mapped file).
QStringList under(const QStringList& paths, const QStringList& folders);

// While one lives: every file noted before it is forgotten, and the file named is cut short the moment it is
// mapped, before the mapper reads it, as another program rewriting it at that moment would (reading the
// mapping then raises SIGBUS), in this process or in one it starts from its own image meanwhile. inside() answers the
// files mapped since, in one of the folders.
class Recording {
public:
    explicit Recording(const QString& cutWhenMapped = {});
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    QStringList inside(const QStringList& folders) const;
};

} // namespace MappedFiles
