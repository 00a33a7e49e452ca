// The JSON files of the data and configuration folders, through the parsers that read them: the active
// set, the watched folders, the move manifest, the settings, and the saved filters of a smart collection;
// and Creative Cloud's font list, through its reader.
#include "adobe/FontListScanner.h"
#include "app/Filters.h"
#include "library/ActivationManager.h"
#include "library/FolderLibrary.h"
#include "library/GlyphoraJson.h"
#include "library/MigrationManifest.h"
#include "platform/Settings.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ActivationManager::parseSavedPaths(bytes);
    FolderLibrary::parseSavedFolders(bytes);
    if (const std::optional<MigrationManifest> manifest = MigrationManifest::fromJson(bytes))
        manifest->encoded();
    Settings::parse(bytes);
    if (const std::optional<Filters> filters = Filters::fromJson(bytes))
        filters->toJson();
    GlyphoraJson::parseIsoDate(QString::fromUtf8(bytes));
    FontListScanner::scan(bytes, [](const FontListScanner::Values&) {});
    return 0;
}
