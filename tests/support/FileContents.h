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
