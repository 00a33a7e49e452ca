#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

// A file's bytes, empty when it cannot be read.
inline QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file's text, read as UTF-8; "<absent>" when it cannot be read, so a comparison names the missing file.
inline QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<absent>");
    return QString::fromUtf8(file.readAll());
}

// Writes over the file's own bytes, as `cat other.ttf > f` or an editor saving in place does: the same
// inode, new contents, its folder's time unchanged.
inline bool rewriteInPlace(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

// Files named by the file system's own bytes, which need not be UTF-8 ("Caf\xe9.ttf" from an old archive):
// QFile reaches them only through their names as Qt decodes them, so the sandbox could not remove them. They
// are removed when this goes.
class NativeNamedFiles {
public:
    NativeNamedFiles() = default;
    NativeNamedFiles(const NativeNamedFiles&) = delete;
    NativeNamedFiles& operator=(const NativeNamedFiles&) = delete;
    ~NativeNamedFiles()
    {
        for (const QByteArray& path : m_paths)
            ::unlink(path.constData());
    }
    // False unless written whole as a new file.
    bool write(const QByteArray& path, const QByteArray& bytes)
    {
        const int file = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (file < 0)
            return false;
        m_paths.append(path);
        const bool whole = ::write(file, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
        return ::close(file) == 0 && whole;
    }

private:
    QList<QByteArray> m_paths;
};

// The bytes of a file named by the file system's own bytes; empty when it cannot be read to its end.
inline QByteArray bytesAtNativeName(const QByteArray& path)
{
    const int file = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return {};
    QByteArray bytes;
    char buffer[16384];
    ssize_t read = 0;
    while ((read = ::read(file, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, read);
    ::close(file);
    return read == 0 ? bytes : QByteArray();
}
