#pragma once

#include <QString>

#include <optional>

// The freedesktop Trash, one bounded move: the home trash ($XDG_DATA_HOME/Trash) for an item on the same
// volume as the user's data folder; elsewhere the volume's own, "$topdir/.Trash/$uid" when an administrator
// made a sticky ".Trash" folder (not a link), else "$topdir/.Trash-$uid". An item never leaves its volume:
// a volume without a Trash it can use refuses, and the item stays.
//
// The record "<name>.trashinfo" is created with O_EXCL and written whole before the item moves, under the
// first free name of "<name>", "<name>-0001", ... among a bounded number; a failure other than a taken name
// (no permission, no room, no inode left, a read-only volume) ends the move at once with the system's
// reason, and a record whose item could not follow is removed. Qt's own move to the Trash tries new names
// for as long as the record cannot be created, whatever the reason, and never returns on such a volume.
//
// Safe from any thread; every step is one local file-system call.
namespace Trash {

// Nothing once the item is in the Trash; otherwise the system's reason, the item where it was.
std::optional<QString> move(const QString& path);

} // namespace Trash
