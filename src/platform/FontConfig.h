#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <mutex>

typedef struct _FcConfig FcConfig;
typedef struct _FcStrList FcStrList;

// fontconfig is not thread-safe across configuration rebuilds: every call into it holds this lock.
// A rebuild of the current configuration (fonts added or removed in a scanned folder) forgets the files
// added for this process only, so rebuild hooks put them back before anyone else sees the new config.
namespace FontConfig {

std::recursive_mutex& mutex();

// The current configuration, rebuilt first when a scanned folder changed since it was built.
// Call with mutex() held.
FcConfig* upToDate();

// Rebuilds the current configuration now (after we changed a scanned folder ourselves).
void reinitialize();

// Raised at every rebuild: answers derived from a configuration are stale once it moved on.
// Readable without the lock.
quint64 generation();

// After we moved font files into or out of a scanned folder: its cache is read again by force (the
// folder's modification time may not show a second change within one tick), then the configuration is
// rebuilt.
void refreshFolder(const QString& folder);

// At quit, once no background work runs any more: the current configuration is kept alive for the rest of
// the process (the platform's font database destroys "its" configuration as the application goes), and
// it is neither rebuilt nor changed again: upToDate() answers it as it is, reinitialize() and
// refreshFolder() do nothing. A thread that still calls in never meets a destroyed configuration.
void close();
bool isClosed();

// The texts of a fontconfig string list as paths, the list released; empty for no list.
QStringList takePaths(FcStrList* list);

using RebuildHook = std::function<void(FcConfig*)>;
// Runs after every rebuild, with the lock held. Hooks live for the whole process.
void addRebuildHook(RebuildHook hook);

} // namespace FontConfig
