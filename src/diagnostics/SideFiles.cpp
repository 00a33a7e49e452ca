/*
 * Builds side-file paths by appending a dot and a name to the target, and writes through
 * AtomicFile, whose empty result means success.
 */
#include "diagnostics/SideFiles.h"

#include "platform/AtomicFile.h"

namespace SideFiles {

QString path(const QString& target, const QString& name)
{
    return target + QLatin1Char('.') + name;
}

bool writeText(const QString& path, const QString& text)
{
    return !AtomicFile::write(path, text.toUtf8());
}

bool writeSideText(const QString& target, const QString& name, const QString& text)
{
    return writeText(path(target, name), text);
}

// The error text is set only on failure, and only when a pointer is given.
bool writeData(const QString& path, const QByteArray& data, QString* error)
{
    const std::optional<AtomicFile::Failure> failure = AtomicFile::write(path, data);
    if (failure && error)
        *error = failure->reason();
    return !failure;
}

} // namespace SideFiles
