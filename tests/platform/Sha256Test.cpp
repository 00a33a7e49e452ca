// Digests of bytes in memory and of files: short texts and long ones take different routes (Qt's digest,
// libcrypto's), which must give the same answer, the file's own.
#include "platform/Sha256.h"

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QFile>

TEST(Sha256, bytesOnEitherSideOfTheLibcryptoThresholdDigestAsTheirFile)
{
    struct Case {
        QByteArray bytes;
        const char* digest;
    };
    const Case cases[] = {
        { QByteArray(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { QByteArray("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { QByteArray((1 << 20) - 1, 'a'), "3311ea1faad557de3899e89a39076c69d9d0cc5b4cff56a0b61339f487395d56" },
        { QByteArray(1 << 20, 'a'), "9bc1b2a288b26af7257a36277ae3816a7d4f16e89c1e7e77d0a5c48bad62b360" },
    };
    Sandbox sandbox;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.bytes.size());
        EXPECT_EQ(Sha256::ofBytes(row.bytes), QLatin1String(row.digest));
        const QString path = sandbox.path(QStringLiteral("bytes.bin"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(row.bytes), row.bytes.size());
        file.close();
        EXPECT_EQ(Sha256::ofFile(path), QLatin1String(row.digest));
    }
}
