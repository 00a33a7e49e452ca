/*
 * Opens a path read-only and keeps the descriptor only when it names a regular file. From a single
 * fstat it records the status, the error text, the size, the mode and a FileStamp. The object owns
 * its descriptor alone: it can be moved but not copied, closes the descriptor when destroyed, and
 * gives it up through `release`. `readAll` reads the whole file, but refuses one above a byte
 * limit.
 */
#include "platform/RegularFile.h"
#include "platform/SystemError.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

} // namespace

RegularFile RegularFile::open(const QString& path, Links links)
{
    RegularFile file;
    // `O_NONBLOCK` keeps opening a FIFO from waiting for a writer; `O_NOCTTY` keeps a terminal
    // from becoming the controlling one.
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    // With `O_NOFOLLOW`, a symbolic link as the last component makes the open fail, which is
    // reported as failed, not missing.
    if (links == Links::refuse)
        flags |= O_NOFOLLOW;
    const int descriptor = ::open(QFile::encodeName(path).constData(), flags);
    if (descriptor < 0) {
        const int code = errno;
        file.m_status = code == ENOENT || code == ENOTDIR ? Status::missing : Status::failed;
        file.m_error = systemErrorText(code);
        return file;
    }
    file.m_descriptor = descriptor;
    struct stat info { };
    // Stat the descriptor, not the path, so the type and size describe the very file opened.
    if (::fstat(descriptor, &info) != 0) {
        file.m_status = Status::failed;
        file.m_error = systemErrorText(errno);
        file.close();
        return file;
    }
    if (!S_ISREG(info.st_mode)) {
        file.m_status = Status::notRegular;
        file.m_error = notRegularText();
        file.close();
        return file;
    }
    // Reads of a regular file never wait anyway; the flag goes so the descriptor behaves as any other.
    const int status = ::fcntl(descriptor, F_GETFL);
    if (status >= 0)
        ::fcntl(descriptor, F_SETFL, status & ~O_NONBLOCK);
    file.m_status = Status::opened;
    file.m_size = qint64(info.st_size);
    file.m_mode = unsigned(info.st_mode);
    file.m_stamp = FileStamp::of(info);
    return file;
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : m_status(other.m_status)
    , m_error(std::move(other.m_error))
    , m_descriptor(std::exchange(other.m_descriptor, -1))
    , m_size(other.m_size)
    , m_mode(other.m_mode)
    , m_stamp(other.m_stamp)
{
    // The moved-from object is left failed with descriptor -1, so its destructor closes nothing.
    other.m_status = Status::failed;
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept
{
    if (this != &other) {
        // The object's own descriptor is closed before it takes the other's.
        close();
        m_status = std::exchange(other.m_status, Status::failed);
        m_error = std::move(other.m_error);
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_size = other.m_size;
        m_stamp = other.m_stamp;
        m_mode = other.m_mode;
    }
    return *this;
}

RegularFile::~RegularFile()
{
    close();
}

void RegularFile::close()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
}

// From here on the caller owns the descriptor; `close` and the destructor leave it alone.
int RegularFile::release()
{
    return std::exchange(m_descriptor, -1);
}

qint64 RegularFile::read(char* buffer, qint64 capacity)
{
    for (;;) {
        const ssize_t count = ::read(m_descriptor, buffer, size_t(capacity));
        // An interrupted read is tried again; any other failure returns -1 with errno set.
        if (count < 0 && errno == EINTR)
            continue;
        return qint64(count);
    }
}

std::optional<QByteArray> RegularFile::readAll(qint64 maxBytes, QString* reason)
{
    const auto refuse = [reason](const QString& why) -> std::optional<QByteArray> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    if (!isOpen())
        return refuse(m_error);
    // The size seen at open allows an early refusal. The check after each chunk catches a file
    // that grew since: with a limit of 100 and 80 bytes at open, a file now 150 bytes long is
    // refused.
    if (m_size > maxBytes)
        return refuse(QStringLiteral("larger than %1 bytes").arg(maxBytes));
    QByteArray bytes;
    bytes.reserve(qsizetype(m_size));
    char buffer[65536];
    for (;;) {
        const qint64 count = read(buffer, sizeof buffer);
        if (count < 0)
            return refuse(systemErrorText(errno));
        // A read of zero bytes is the end of the file; the bytes read so far are the answer.
        if (count == 0)
            return bytes;
        bytes.append(buffer, qsizetype(count));
        if (bytes.size() > maxBytes)
            return refuse(QStringLiteral("larger than %1 bytes").arg(maxBytes));
    }
}

QString RegularFile::notRegularText()
{
    return tr("ce n'est pas un fichier ordinaire");
}
