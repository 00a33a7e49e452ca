#pragma once

#include "platform/PathState.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

typedef struct _FcConfig FcConfig;
typedef struct _FcFontSet FcFontSet;

// The faces of the folders whose files other programs may rewrite, cut short or remove at any moment (the
// user's font folders, our activation links, a link from a system folder into the user's home), for the
// program's own fontconfig configuration, without this process ever mapping one of those files.
//
// fontconfig reads a folder whose cache is missing or stale by opening every file in it with FreeType,
// which maps it: a file cut short while it is mapped kills the process. So these folders are never read
// by fontconfig here. Each one's faces come from its cache as fontconfig keeps it (only the cache file is
// mapped, and fontconfig replaces those by renaming, never in place). A missing or stale cache is written
// by fontconfig in a process of its own, which dies alone if a file is cut under it, within a bounded
// wait (writeCaches). Where a cache still cannot be had, the faces come from our own reads (FontFace
// over its read-based stream): a file that does not read is left out until it changes.
namespace UserFolderFonts {

struct Read {
    // Every folder whose faces were taken, subfolders included, as fontconfig names them.
    QStringList folders;
    // The folders as they were before their faces were taken, and the files our own reads could not
    // read: a difference in any of them calls for another build.
    std::vector<PathState> states;
};

// Adds to set the faces of these folders and of their subfolders, and of the single files (links from a
// folder fontconfig reads into the user's folders, which it was told to leave out). The folders in held
// give none of their own files (opening one would wait for ever), their subfolders stay. Call with
// FontConfig::mutex() held.
Read addFaces(
    FcConfig* config, FcFontSet* set, const QStringList& folders, const QStringList& files, const QSet<QString>& held);

// Has fontconfig read these folders and their subfolders and write their caches, those already current
// included when forced, in a process of its own that dies alone if a file is cut short under it (a
// folder that holds a FIFO is left out with its subfolders); true when it ended within its time. The
// process is this one's copy (fork) and runs fontconfig and FreeType alone; fontconfig's own cache
// program would do the same but waits two seconds after every change it makes. Call with
// FontConfig::mutex() held.
bool writeCaches(FcConfig* config, const QStringList& folders, bool forced);

} // namespace UserFolderFonts
