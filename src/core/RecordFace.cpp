/*
 * Finds the face a font record names. With a file path, the shared PostScript resolver is asked
 * for the name within that file, and its answer is kept only when it points at that same file.
 * Without a path, the resolver's answer for the name alone stands. open opens whatever locate
 * finds.
 */
#include "core/RecordFace.h"

#include "platform/PostScriptResolver.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Identical texts match at once. Otherwise both paths are resolved through links and "..", and a
// path that no longer exists resolves to empty, which never matches.
bool sameFile(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

} // namespace

std::optional<FaceLocation> RecordFace::locate(const FontRecord& record)
{
    if (record.filePath.isEmpty())
        return PostScriptResolver::shared().resolve(record.postScriptName);
    std::optional<FaceLocation> location = PostScriptResolver::shared().resolve(record.postScriptName, record.filePath);
    if (!location || !sameFile(location->filePath, record.filePath))
        return std::nullopt;
    return location;
}

std::optional<FontFace> RecordFace::open(const FontRecord& record)
{
    const std::optional<FaceLocation> location = locate(record);
    if (!location)
        return std::nullopt;
    return FontFace::open(*location);
}

QString RecordFace::noLongerReadsText(const FontRecord& record)
{
    // Only the file's name is shown, not its folder; a record without a file is named by its
    // PostScript name.
    const QString name = record.filePath.isEmpty() ? record.postScriptName : QFileInfo(record.filePath).fileName();
    return QCoreApplication::translate("RecordFace", "Le fichier « %1 » ne se lit plus.").arg(name);
}
