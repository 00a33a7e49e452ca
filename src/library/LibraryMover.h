#pragma once

#include <QString>

// Moves the user's fonts into the managed library and restores them.
namespace LibraryMover {

// The managed library folder (Glyphora/Library in the user Library mapping), created with its parents
// on each access; answered even when creation fails.
QString managedLibraryURL();

}  // namespace LibraryMover
