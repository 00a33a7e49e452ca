#include "library/LibraryMover.h"

#include "platform/Paths.h"

namespace LibraryMover {

QString managedLibraryURL()
{
    const QString folder = Paths::userLibrary() + QStringLiteral("/Glyphora/Library");
    Paths::ensureFolder(folder);
    return folder;
}

}  // namespace LibraryMover
