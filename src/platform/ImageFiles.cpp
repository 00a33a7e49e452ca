#include "platform/ImageFiles.h"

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

std::optional<QImage> read(const QString& path)
{
    allowLargeImages();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The declared size is checked before decoding; the allocation limit holds for a file that declares none.
    const QSize declared = reader.size();
    if (declared.isValid() && qint64(declared.width()) * declared.height() > kMaxPixels)
        return std::nullopt;
    QImage image = reader.read();
    if (!isUsable(image))
        return std::nullopt;
    return image;
}

} // namespace ImageFiles
