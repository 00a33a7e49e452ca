#include "platform/ImageFiles.h"

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>

#include <sys/stat.h>

namespace {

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
    file.write(pngDeclaring(20000, 20000));
    file.close();
    EXPECT_FALSE(ImageFiles::read(path));

    // A real picture just over the limit, one bit per pixel: a small file that decodes.
    const QString large = sandbox.path(QStringLiteral("large.png"));
    {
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
        EXPECT_EQ(loaded.image.has_value(), c.refusal == ImageFiles::Refusal::none) << c.what;
    }
}
