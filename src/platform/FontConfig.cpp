#include "platform/FontConfig.h"

#include <fontconfig/fontconfig.h>

#include <vector>

namespace FontConfig {

namespace {

std::vector<RebuildHook>& hooks()
{
    static std::vector<RebuildHook> list;
    return list;
}

void runHooks()
{
    FcConfig* config = FcConfigGetCurrent();
    for (const RebuildHook& hook : hooks())
        hook(config);
}

}  // namespace

std::recursive_mutex& mutex()
{
    static std::recursive_mutex lock;
    return lock;
}

FcConfig* upToDate()
{
    std::lock_guard guard(mutex());
    FcConfig* config = FcConfigGetCurrent();
    if (!FcConfigUptoDate(config)) {
        FcInitReinitialize();
        runHooks();
    }
    return FcConfigGetCurrent();
}

void reinitialize()
{
    std::lock_guard guard(mutex());
    FcInitReinitialize();
    runHooks();
}

void addRebuildHook(RebuildHook hook)
{
    std::lock_guard guard(mutex());
    hooks().push_back(std::move(hook));
}

}  // namespace FontConfig
