#include "platform/ImageFiles.h"

#include <QFileInfo>
#include <QImageReader>

#include <mutex>

namespace {

// Four bytes per pixel at the largest size allowed, and some room for the decoder's own buffers.
constexpr int kAllocationLimitMegabytes = int(ImageFiles::kMaxPixels * 4 / (1024 * 1024)) + 64;

} // namespace

namespace ImageFiles {

void allowLargeImages()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (QImageReader::allocationLimit() < kAllocationLimitMegabytes)
            QImageReader::setAllocationLimit(kAllocationLimitMegabytes);
    });
}

bool isUsable(const QImage& image)
{
    return !image.isNull() && qint64(image.width()) * image.height() <= kMaxPixels;
}

Loaded load(const QString& path)
{
    // Only a regular file is opened: reading a FIFO or a device would wait for a writer that never comes.
    if (!QFileInfo(path).isFile())
        return Loaded { std::nullopt, Refusal::notAnImage };
    allowLargeImages();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The declared size is checked before decoding; the allocation limit holds for a file that declares none.
    const QSize declared = reader.size();
    if (declared.isValid() && qint64(declared.width()) * declared.height() > kMaxPixels)
        return Loaded { std::nullopt, Refusal::tooLarge };
    QImage image = reader.read();
    if (image.isNull())
        return Loaded { std::nullopt, Refusal::notAnImage };
    if (!isUsable(image))
        return Loaded { std::nullopt, Refusal::tooLarge };
    return Loaded { std::move(image), Refusal::none };
}

std::optional<QImage> read(const QString& path)
{
    return load(path).image;
}

} // namespace ImageFiles
