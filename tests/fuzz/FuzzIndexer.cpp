// The indexer's extraction of one face from a font file: what fontconfig describes of it, then every
// record field read through FreeType (names, OS/2, coverage, classification, metrics).
#include "FuzzSupport.h"

#include "core/FontIndexer.h"
#include "platform/FontSystem.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::sandboxHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::inputFile(data, size, "face.ttf");
    QList<FontDescriptor> descriptors = FontSystem::descriptorsOfFile(path);
    // Without a descriptor, the file still goes through extraction under a made-up name.
    if (descriptors.isEmpty()) {
        FontDescriptor descriptor;
        descriptor.postScriptName = QStringLiteral("Fuzz-Regular");
        descriptor.filePath = path;
        descriptor.location = FaceLocation { path, 0 };
        descriptors.append(descriptor);
    }
    for (const FontDescriptor& descriptor :
        std::as_const(descriptors).first(std::min<qsizetype>(descriptors.size(), 4)))
        FontIndexer::extract(descriptor);
    return 0;
}
