/*
 * Computes SHA-256 as lowercase hex, either of a file or of a byte array. ofFile reads through
 * RegularFile in 1 MiB chunks into a libcrypto digest, so anything but a regular file gets no
 * digest. ofBytes uses Qt's digest for inputs under 1 MiB and libcrypto for larger ones.
 */
#include "platform/Sha256.h"

#include "platform/RegularFile.h"

#include <QCryptographicHash>
#include <QFile>

#include <openssl/evp.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace {

constexpr qsizetype kReadSize = 1 << 20;
// Below this many bytes Qt's own digest is used: libcrypto's first digest loads its providers, some 4 MB
// of the process's memory for good, which a short text (the manifest read at every start) does not repay.
constexpr qsizetype kLibcryptoFrom = 1 << 20;

struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

Context startDigest()
{
    Context context(EVP_MD_CTX_new());
    // A context that cannot be set up for SHA-256 is dropped, so a caller only has to check for
    // null.
    if (context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        context.reset();
    return context;
}

std::optional<QString> finish(EVP_MD_CTX* context)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, digest, &length) != 1)
        return std::nullopt;
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), length).toHex());
}

} // namespace

namespace Sha256 {

std::optional<QString> ofFile(const QString& path)
{
    RegularFile file = RegularFile::open(path);
    // A missing path, something that is not a regular file, or a failed open all give nothing.
    if (!file.isOpen())
        return std::nullopt;
    const int fd = file.descriptor();
    const Context context = startDigest();
    std::optional<QString> result;
    if (context) {
        // Only a read-ahead hint; its result is not checked, since hashing works without it.
        posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        std::unique_ptr<char[]> buffer(new char[kReadSize]);
        bool failed = false;
        for (;;) {
            const qint64 read = file.read(buffer.get(), kReadSize);
            if (read < 0) {
                failed = true;
                break;
            }
            if (read == 0)
                break;
            if (EVP_DigestUpdate(context.get(), buffer.get(), static_cast<size_t>(read)) != 1) {
                failed = true;
                break;
            }
        }
        // A read error or a digest failure gives nothing rather than a digest of part of the file.
        if (!failed)
            result = finish(context.get());
    }
    return result;
}

QString ofBytes(const QByteArray& bytes)
{
    if (bytes.size() < kLibcryptoFrom)
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    const Context context = startDigest();
    if (!context || EVP_DigestUpdate(context.get(), bytes.constData(), static_cast<size_t>(bytes.size())) != 1)
        return {};
    return finish(context.get()).value_or(QString());
}

} // namespace Sha256
