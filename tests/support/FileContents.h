#pragma once

#include <QFile>
#include <QString>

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
