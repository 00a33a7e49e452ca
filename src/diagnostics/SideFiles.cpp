#include "diagnostics/SideFiles.h"

#include <QFile>
#include <QSaveFile>

namespace SideFiles {

QString path(const QString& target, const QString& name)
{
    return target + QLatin1Char('.') + name;
}

bool writeText(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool writeSideText(const QString& target, const QString& name, const QString& text)
{
    return writeText(path(target, name), text);
}

bool writeData(const QString& path, const QByteArray& data, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(data) != data.size()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace SideFiles
