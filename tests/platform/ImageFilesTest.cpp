/*
 * Checks ImageFiles: read and load return a picture only when the file's first bytes name a raster
 * format and its pixel count stays within a hundred million. load also gives a Refusal saying why
 * nothing came back, and rasterFormat maps leading bytes to a format name. The PNG files are
 * assembled by hand, chunk by chunk with their CRCs, so a file of a few bytes can declare a huge
 * picture. Named pipes and a drawing that names itself are refused without waiting or recursing.
 */
#include "platform/ImageFiles.h"

#include "FifoReads.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>

#include <sys/stat.h>

namespace {

// The CRC-32 that PNG chunks carry: reflected polynomial 0xEDB88320, a register starting at all
// ones, and a final inversion.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A chunk is the data's length as four big-endian bytes, the type, the data, then the CRC over
// type and data; the empty IEND chunk is therefore 12 bytes.
QByteArray chunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray length(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), length.data());
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(type + data), crc.data());
    return length + type + data + crc;
}

// A PNG file of a few bytes whose header declares a picture of width × height grey pixels.
QByteArray pngDeclaring(quint32 width, quint32 height)
{
    // IHDR holds 13 bytes: width, height, bit depth and colour type, then compression, filter and
    // interlace, which are left at zero.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 0; // grey
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", QByteArray(16, '\0'))
        + chunk("IEND", {});
}

} // namespace

TEST(ImageFiles, picturesOverAHundredMillionPixelsAreNoLongerRead)
{
    Sandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("huge.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 20000 × 20000 is 400,000,000 pixels, four times the limit, declared by a file of a few dozen
    // bytes.
    file.write(pngDeclaring(20000, 20000));
    file.close();
    EXPECT_FALSE(ImageFiles::read(path));

    // A real picture just over the limit, one bit per pixel: a small file that decodes.
    const QString large = sandbox.path(QStringLiteral("large.png"));
    {
        // 10001 × 10000 is 100,010,000 pixels, just past the limit; one bit per pixel and a single
        // fill keep the saved file small.
        QImage picture(10001, 10000, QImage::Format_Mono);
        picture.fill(0);
        ASSERT_TRUE(picture.save(large));
    }
    EXPECT_FALSE(ImageFiles::read(large));

    const QString ordinary = sandbox.path(QStringLiteral("ordinary.png"));
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(ordinary));
    const std::optional<QImage> read = ImageFiles::read(ordinary);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), QSize(40, 20));
    EXPECT_FALSE(ImageFiles::read(sandbox.path(QStringLiteral("missing.png"))));

    EXPECT_FALSE(ImageFiles::isUsable(QImage()));
    // Exactly 10000 × 10000 = 100,000,000 pixels is still usable, so the limit includes its bound.
    EXPECT_TRUE(ImageFiles::isUsable(QImage(10000, 10000, QImage::Format_Mono)));
    EXPECT_FALSE(ImageFiles::isUsable(QImage(10001, 10000, QImage::Format_Mono)));
}

TEST(ImageFiles, loadSaysWhyAFileGivesNoPicture)
{
    Sandbox sandbox;
    const auto write = [&sandbox](const char* name, const QByteArray& bytes) {
        const QString path = sandbox.path(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    const QString fifo = sandbox.path(QStringLiteral("pipe.png"));
    // A named pipe readable and writable by its owner only; opening it to read would block until
    // some writer appears.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString ordinary = sandbox.path(QStringLiteral("ordinary.png"));
    ASSERT_TRUE(picture.save(ordinary));

    struct Case {
        const char* what;
        QString path;
        ImageFiles::Refusal refusal;
    };
    // Missing files, folders and pipes all report notAnImage; only a declared size over the limit
    // gives tooLarge.
    const Case cases[] = {
        { "a picture", ordinary, ImageFiles::Refusal::none },
        { "a text file", write("notes.txt", "pas une image"), ImageFiles::Refusal::notAnImage },
        { "a text file named like a picture", write("notes.png", "pas une image"), ImageFiles::Refusal::notAnImage },
        { "a missing file", sandbox.path(QStringLiteral("missing.png")), ImageFiles::Refusal::notAnImage },
        { "a folder", sandbox.home(), ImageFiles::Refusal::notAnImage },
        // Never opened: reading it would wait for a writer.
        { "a FIFO", fifo, ImageFiles::Refusal::notAnImage },
        { "a picture over the limit", write("huge.png", pngDeclaring(20000, 20000)), ImageFiles::Refusal::tooLarge },
    };
    for (const Case& c : cases) {
        const ImageFiles::Loaded loaded = ImageFiles::load(c.path);
        EXPECT_EQ(loaded.refusal, c.refusal) << c.what;
        // A picture is present exactly when nothing was refused.
        EXPECT_EQ(loaded.image.has_value(), c.refusal == ImageFiles::Refusal::none) << c.what;
    }
}

TEST(ImageFiles, theFormatIsTakenFromTheFirstBytes)
{
    const struct {
        QByteArray head;
        QByteArray format;
    } cases[] = {
        { QByteArray("\x89PNG\r\n\x1a\n\0\0", 10), "png" },
        { QByteArray("\xff\xd8\xff\xe0", 4), "jpeg" },
        { "GIF87a..", "gif" },
        { "GIF89a..", "gif" },
        { "BM\x36\x10", "bmp" },
        { "P5\n4 4\n255\n", "pgm" },
        { "P2 4 4", "pgm" },
        { "P6\n4 4\n255\n", "ppm" },
        { "P3\t4", "ppm" },
        { QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16), "webp" },
        { QByteArray("II*\0\x08\0", 6), "tiff" },
        { QByteArray("MM\0*\0\0", 6), "tiff" },
        { "<?xml version=\"1.0\"?><svg", "" },
        { "<svg xmlns=", "" },
        { "P4\n4 4\n", "" }, // bitmaps (PBM) are not read
        { "P7\n", "" },
        { "RIFF\x10\0\0\0WAVE", "" },
        { "", "" },
    };
    for (const auto& c : cases) {
        // Prints the leading bytes with any failing expectation, so the row at fault can be found.
        SCOPED_TRACE(c.head.toStdString());
        // An empty name means the bytes start no raster format that is read.
        EXPECT_EQ(ImageFiles::rasterFormat(c.head), c.format);
    }
}

// An SVG naming itself in an <image> made Qt's SVG reader load it again and again until the stack ran
// out, killing the program: identification now reads raster images only, whatever the file is called.
TEST(ImageFiles, aSelfReferencingDrawingIsRefusedInsteadOfReadForEver)
{
    Sandbox sandbox;
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString pngNamedSvg = sandbox.path(QStringLiteral("picture.svg"));
    // The format is forced because the suffix alone would pick the SVG reader.
    ASSERT_TRUE(picture.save(pngNamedSvg, "PNG"));

    QFile fixture(Sandbox::fixturesFolder() + QStringLiteral("/images/self-reference.svg"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray drawing = fixture.readAll();
    // The fixture names itself by a relative path; each copy here names itself by its full path too.
    const auto writeDrawing = [&](const QString& name) {
        const QString path = sandbox.path(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes = drawing;
        // Each copy then names itself by an absolute path, so following the reference leads back
        // to the same file wherever it is read from.
        bytes.replace("self-reference.svg", QFile::encodeName(path));
        file.write(bytes);
        return path;
    };
    const QString selfReference = writeDrawing(QStringLiteral("self-reference.svg"));
    const QString svgNamedPng = writeDrawing(QStringLiteral("drawing.png"));

    // Both drawings are refused whatever their suffix, while the PNG named .svg is read by its
    // bytes.
    EXPECT_FALSE(ImageFiles::read(selfReference));
    EXPECT_FALSE(ImageFiles::read(svgNamedPng));
    const std::optional<QImage> read = ImageFiles::read(pngNamedSvg);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), QSize(40, 20));
}

// A FIFO chosen as an image used to hold the reading worker for ever.
TEST(ImageFiles, aFifoIsNeverWaitedOn)
{
    Sandbox sandbox;
    const QString fifo = sandbox.path(QStringLiteral("pipe.png"));
    ASSERT_TRUE(makeFifo(fifo));
    // Starts true, so the check below passes only if the call actually ran and returned no
    // picture.
    bool read = true;
    EXPECT_TRUE(endsWithoutWaiting(fifo, [&] { read = ImageFiles::read(fifo).has_value(); }));
    EXPECT_FALSE(read);
}
