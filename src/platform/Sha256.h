#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// SHA-256 through OpenSSL's libcrypto, several times faster here than QCryptographicHash (short texts
// excepted: see ofBytes). Safe from any thread.
namespace Sha256 {

// The digest of a file's whole content as 64 lowercase hexadecimal digits, streamed in 1 MiB reads.
// Nothing when the file cannot be opened, is no regular file (RegularFile: a FIFO is never waited on) or
// a read fails part way: a digest of part of a file would be recorded as the file's and later mistaken
// for a changed file.
std::optional<QString> ofFile(const QString& path);
// Under 1 MiB through QCryptographicHash, so that reading a small file never starts libcrypto.
QString ofBytes(const QByteArray& bytes);

} // namespace Sha256
