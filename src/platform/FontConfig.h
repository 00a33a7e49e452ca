#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <mutex>

typedef struct _FcConfig FcConfig;
typedef struct _FcPattern FcPattern;
typedef struct _FcStrList FcStrList;

// fontconfig is not thread-safe across configuration rebuilds: every call into it holds this lock.
// A rebuild of the current configuration (fonts added or removed in a scanned folder) forgets the files
// added for this process only, so rebuild hooks put them back before anyone else sees the new config.
//
// fontconfig opens every file of a folder it reads, before any rule of its configuration could reject
// one (a <rejectfont> glob applies to what was read), and opening a FIFO waits for a writer: one named
// x.ttf in any folder it reads would hold fontconfig (and everything waiting for this lock) for ever.
// So every configuration we build first walks every folder it will read (its configured folders and
// their subfolders, links followed) without opening anything, and leaves out of its reading exactly the
// folders that directly hold what is not a regular file (their subfolders and the folders around them
// stay). A left-out folder is looked at again as soon as it, or what made it left out, changes. And
// quitting never waits for the lock without limit.
//
// Two configurations: the program's own, which our code alone uses and always names (every folder,
// the files added for this process; the user's folders taken from fontconfig's caches, never read by
// fontconfig here: see UserFolderFonts), and the one published as fontconfig's current configuration for the
// platform's font database, which holds the system's font folders only (see interfaceConfiguration()).
namespace FontConfig {

std::recursive_timed_mutex& mutex();

// The program's own configuration, rebuilt first when a scanned folder, or a folder left out of it,
// changed since it was built, or a cache writer ended since. Never waits for a cache writer: what the caches
// do not speak for while their writes are pending is left out (UserFolderFonts). Call with mutex() held.
FcConfig* upToDate();

// upToDate() once no cache write is pending (each writer within its time limit, all within kCompleteWait):
// every font of the folders, for those who list them. Waits for the writers without the lock: `lock`, on
// mutex(), must not be owned when called (nor the mutex held further up on this thread); it is owned on
// return. Once the quit has begun, the configuration as it is, maybe none. Never from the main thread.
FcConfig* complete(std::unique_lock<std::recursive_timed_mutex>& lock);

// The program's own configuration as it is, for a thread that must not wait for a rebuild (built once
// when there is none yet). Call with mutex() held.
FcConfig* current();

// The program's own configuration as last built, never building one: null before the first build. For the
// main thread, which must not wait for a build. Call with mutex() held.
FcConfig* built();

// fontconfig's current configuration, which Qt reads for the window's own texts: the folders of
// fontconfig's files outside the user's own folders (home, XDG folders, the library, our links), no
// link into those, and not the files added for this process. Qt maps the files it draws with, and a
// mapped file rewritten in place kills the process: only what no user rewrites is mapped. Null before
// the first reinitialize(). Call with mutex() held.
FcConfig* interfaceConfiguration();

// Rebuilds the program's configuration now (after we changed a scanned folder ourselves), and the
// interface's when its files or folders changed.
void reinitialize();

// The interface's configuration alone, published: the program's first call, before the platform's font
// database would make one that reads every folder. The program's own configuration is built at its first
// use, off the way to the window's first paint.
void publishInterfaceConfiguration();

// Whether the folder itself (not its subfolders) holds an entry that is neither a folder nor a regular
// file: a forced scan of it (FcDirCacheRead) would wait for ever. Stats, never opens.
bool holdsNonRegularFile(const QString& folder);

// The files found in fontconfig's folders that are not regular files (FIFOs, sockets, devices, or links
// to them) when the last configuration was built, and the folders it left out because they hold them;
// both sorted. Readable without the lock.
QStringList nonRegularFiles();
QStringList leftOutFolders();
// Every folder fontconfig's files name, as the last build read them, those not there included (the user's
// fonts folder before a first font is put in it). Readable without the lock.
QStringList namedFolders();

// Raised at every rebuild: answers derived from a configuration are stale once it moved on.
// Readable without the lock.
quint64 generation();

// After we changed folders the configuration reads (moved font files, made or removed links), so that
// other programs see the change within seconds: fontconfig, in a process of its own (FontCacheWriter, through
// FontCacheQueue), reads the changed folders again by force (a folder's modification time may not show a
// second change within one tick) and brings the caches of those around them up to date where they are not
// (a subfolder came or went); the configuration is rebuilt once it is done. Returns at once. No fontconfig
// call in this process reads a font file for it.
void refreshFolder(const QString& folder);
void refreshFolders(const QStringList& changed, const QStringList& around = {});

// The folder watcher saw a file change in these folders (written and closed, renamed into place): those the
// program's configuration takes from their caches have them written anew where a file's bytes may have
// changed since (through FontCacheQueue, once the folder settled), for fontconfig judges a cache by its
// folder's time alone, which a rewrite in place does not change; the configuration is rebuilt once it is
// done, and reads the changed files itself meanwhile. Any thread; takes no fontconfig lock.
void noteChangedFiles(const QStringList& folders);

// Every folder the program's configuration takes faces from, subfolders included: those fontconfig reads
// and those taken from their caches. Call with mutex() held, after upToDate() where it matters.
QStringList folders();

// At quit, once no background work runs any more: the program's configuration is kept alive for the rest of
// the process (the platform's font database destroys "its" configuration as the application goes), and
// it is neither rebuilt nor changed again: upToDate() answers it as it is, reinitialize() and
// refreshFolder() do nothing. A thread that still calls in never meets a destroyed configuration.
// A fontconfig call that never returns keeps the lock: close() then waits a quarter of a second for it,
// marks the close all the same and leaves the configuration as it is. isClosed() takes no lock.
void close();
bool isClosed();

// For what runs after close() (the application's teardown): the lock, or a lock not owned when a
// fontconfig call that never returned still holds it; what needs the lock is then left as it is.
std::unique_lock<std::recursive_timed_mutex> lockAfterClose();

// The texts of a fontconfig string list as paths, the list released; empty for no list.
QStringList takePaths(FcStrList* list);

// Whether a face draws well at any size: scalable outlines, or colour strikes (emoji), which are made to
// scale; other bitmap strikes fall apart at another size than their own.
bool drawableAtAnySize(FcPattern* font);

using RebuildHook = std::function<void(FcConfig*)>;
// Runs after every rebuild, with the lock held. Hooks live for the whole process.
void addRebuildHook(RebuildHook hook);

} // namespace FontConfig
