#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// Images the user hands the program (a dropped file, a chosen file, a pasted picture), bounded before
// anything large is allocated: a picture of more than 100 million pixels is refused, whatever its file
// says or fails to say, so a small file that declares a huge picture cannot eat the memory.
namespace ImageFiles {

inline constexpr qint64 kMaxPixels = 100'000'000;

// Raises Qt's decoding allocation limit (process-wide) so pictures up to kMaxPixels decode; called by
// read() and by those who take images decoded by Qt itself (the clipboard, drops).
void allowLargeImages();

// The format a file's first bytes announce: "png", "jpeg", "gif", "bmp", "pgm", "ppm", "webp" or "tiff";
// empty for anything else, whatever the file's name says.
QByteArray rasterFormat(const QByteArray& head);

enum class Refusal { none, notAnImage, tooLarge };

struct Loaded {
    std::optional<QImage> image;
    Refusal refusal = Refusal::none; // why there is no image
};

// The picture of a raster image file (rasterFormat), turned as its orientation tag says, or why there is
// none: not an image (a missing or unreadable file, a folder, a FIFO, another kind of file, one that cannot
// be decoded) or a picture over kMaxPixels. Only the format its bytes announce is tried: a vector drawing
// is never handed to a reader that may load further files it names, itself included.
// Decoding a photograph takes a while: call it off the main thread.
Loaded load(const QString& path);
// The picture alone; nothing when it cannot be decoded or is too large.
std::optional<QImage> read(const QString& path);

// Whether an image already decoded may be used: not null and at most kMaxPixels.
bool isUsable(const QImage& image);

} // namespace ImageFiles
