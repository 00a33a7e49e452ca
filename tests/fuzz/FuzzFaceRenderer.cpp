// FaceRenderer on one face held in memory, at a few sizes, with colour glyphs, outlines and measuring.
#include "FuzzSupport.h"

#include "render/FaceRenderer.h"
#include "render/MemoryFont.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

namespace {

QGuiApplication* application = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::sandboxHome();
    application = new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<MemoryFont> font
        = MemoryFont::open(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!font)
        return 0;
    // A fresh renderer each time: nothing cached from the previous input.
    FaceRenderer renderer(FaceRenderer::CacheLimits { 16, 4 * 1024 * 1024 });
    for (const double pixelSize : { 9.0, 34.0, 160.0 }) {
        FaceRenderer::Request request;
        request.memoryFont = *font;
        request.text = QStringLiteral("Ag fi\u00e9\U0001F600");
        request.pixelSize = pixelSize;
        request.maxWidth = 300;
        request.maxLines = 2;
        renderer.render(request);
        renderer.measure(request);
        if (pixelSize == 34.0)
            renderer.outline(request);
    }
    return 0;
}
