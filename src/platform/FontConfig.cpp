#include "platform/FontConfig.h"

#include <QFile>
#include <QFileInfo>

#include <fontconfig/fontconfig.h>

#include <atomic>
#include <vector>

namespace FontConfig {

namespace {

std::vector<RebuildHook>& hooks()
{
    static std::vector<RebuildHook> list;
    return list;
}

// The last configuration the hooks were run on.
FcConfig* g_prepared = nullptr;
// Set by close(), under the lock: the configuration kept alive for the rest of the process.
FcConfig* g_closed = nullptr;
std::atomic<quint64> g_generation { 1 };

// A configuration we prepared has automatic rescans switched off, so that no other library (Qt calls
// FcFontList with the implicit configuration, which may rebuild it after 30 s) replaces it without our
// hooks. The interval doubles as a mark: a configuration with another interval was built elsewhere.
bool isPrepared(FcConfig* config)
{
    return config == g_prepared && FcConfigGetRescanInterval(config) == 0;
}

void prepare(FcConfig* config)
{
    FcConfigSetRescanInterval(config, 0);
    for (const RebuildHook& hook : hooks())
        hook(config);
    g_prepared = config;
    g_generation.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

std::recursive_mutex& mutex()
{
    static std::recursive_mutex lock;
    return lock;
}

FcConfig* upToDate()
{
    std::lock_guard guard(mutex());
    if (g_closed)
        return g_closed;
    FcConfig* config = FcConfigGetCurrent();
    if (!FcConfigUptoDate(config))
        reinitialize();
    else if (!isPrepared(config))
        prepare(config);
    return FcConfigGetCurrent();
}

void reinitialize()
{
    std::lock_guard guard(mutex());
    if (g_closed)
        return;
    // As FcInitReinitialize, but the hooks run before the new configuration is published, so that a
    // reader on another thread never sees it without the files added for this process.
    FcConfig* fresh = FcInitLoadConfigAndFonts();
    if (!fresh)
        return;
    prepare(fresh);
    FcConfigSetCurrent(fresh);
    FcConfigDestroy(fresh);
}

quint64 generation()
{
    return g_generation.load(std::memory_order_relaxed);
}

void refreshFolder(const QString& folder)
{
    std::lock_guard guard(mutex());
    if (g_closed)
        return;
    if (QFileInfo(folder).isDir()) {
        const QByteArray encoded = QFile::encodeName(folder);
        if (FcCache* cache
            = FcDirCacheRead(reinterpret_cast<const FcChar8*>(encoded.constData()), FcTrue, FcConfigGetCurrent()))
            FcDirCacheUnload(cache);
    }
    reinitialize();
}

void close()
{
    std::lock_guard guard(mutex());
    if (g_closed)
        return;
    g_closed = FcConfigGetCurrent();
    FcConfigReference(g_closed);
}

bool isClosed()
{
    std::lock_guard guard(mutex());
    return g_closed != nullptr;
}

QStringList takePaths(FcStrList* list)
{
    QStringList paths;
    if (!list)
        return paths;
    while (FcChar8* item = FcStrListNext(list))
        paths.append(QFile::decodeName(reinterpret_cast<const char*>(item)));
    FcStrListDone(list);
    return paths;
}

void addRebuildHook(RebuildHook hook)
{
    std::lock_guard guard(mutex());
    hooks().push_back(std::move(hook));
}

} // namespace FontConfig
