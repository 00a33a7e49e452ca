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
// by fontconfig here. Each one's faces come from its cache as fontconfig keeps it (read into memory, never
// mapped: FontCacheFiles), as far as that cache speaks for the files: one rewritten in place after it was
// written (its folder's time does not show it) calls for a new cache. A missing, stale or unreadable cache
// is written by fontconfig in a process of its own, which dies alone if a file is cut under it
// (FontCacheWriter), asked for through FontCacheQueue and never waited for here: until it is written, what
// the cache does not speak for is left out. Where the writer had its go and a cache still cannot be had,
// or while its writes wait to be tried again, the faces come from our own reads (FontFace over its
// read-based stream): a file that does not read is left out until it changes.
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

} // namespace UserFolderFonts
