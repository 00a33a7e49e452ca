#include "platform/ImageFiles.h"

#include "platform/RegularFile.h"

#include <QFile>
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

QByteArray rasterFormat(const QByteArray& head)
{
    const auto startsWith = [&head](const char* magic, qsizetype length, qsizetype at = 0) {
        return head.size() >= at + length && head.mid(at, length) == QByteArray::fromRawData(magic, length);
    };
    if (startsWith("\x89PNG\r\n\x1a\n", 8))
        return "png";
    if (startsWith("\xff\xd8\xff", 3))
        return "jpeg";
    if (startsWith("GIF87a", 6) || startsWith("GIF89a", 6))
        return "gif";
    if (startsWith("BM", 2))
        return "bmp";
    // Netpbm: P2 and P5 are grey maps, P3 and P6 pixel maps, each followed by white space.
    if (head.size() >= 3 && head.at(0) == 'P' && QByteArrayView(" \t\r\n").contains(head.at(2))) {
        if (head.at(1) == '2' || head.at(1) == '5')
            return "pgm";
        if (head.at(1) == '3' || head.at(1) == '6')
            return "ppm";
    }
    if (startsWith("RIFF", 4) && startsWith("WEBP", 4, 8))
        return "webp";
    if (startsWith("II*\0", 4) || startsWith("MM\0*", 4))
        return "tiff";
    return {};
}

Loaded load(const QString& path)
{
    allowLargeImages();
    // A chosen or dropped path may name a FIFO or a device: never waited on, never read.
    RegularFile opened = RegularFile::open(path);
    if (!opened.isOpen())
        return Loaded { std::nullopt, Refusal::notAnImage };
    QFile file;
    if (!file.open(opened.release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return Loaded { std::nullopt, Refusal::notAnImage };
    const QByteArray format = rasterFormat(file.peek(16));
    if (format.isEmpty())
        return Loaded { std::nullopt, Refusal::notAnImage };
    // The format its bytes announce and no other: Qt would otherwise try every reader, the SVG one
    // included, whose <image> elements load the files they name, up to the drawing itself without end.
    QImageReader reader(&file, format);
    reader.setAutoDetectImageFormat(false);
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
