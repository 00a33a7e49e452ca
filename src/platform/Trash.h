#pragma once

#include <QString>

#include <optional>

// The freedesktop Trash, one bounded move: the home trash ($XDG_DATA_HOME/Trash) for an item on the same
// volume as the user's data folder; elsewhere the volume's own, "$topdir/.Trash/$uid" when an administrator
// made a sticky ".Trash" folder (not a link), else "$topdir/.Trash-$uid". An item never leaves its volume:
// a volume without a Trash it can use refuses, and the item stays.
//
// A volume's top folder may be written by other users (a shared data disk, a USB disk), who could plant
// there a link, or a folder of theirs, to receive the user's files and the records of where they were.
// So each folder of a Trash (the trash folder itself, its "files" and "info") is taken only when it is a
// directory owned by the user, not a link, and is made 0700 when missing; otherwise that Trash is unusable
// and the answer names the folder. The home trash is held to the same. The folders are walked from open
// descriptors (openat with O_NOFOLLOW, then fstat), and the record and the item are put in through them,
// so a folder swapped for a link once checked is never followed. A user's folder in a sticky ".Trash" that
// another user made refuses too, where one that cannot be made leaves "$topdir/.Trash-$uid" to try.
//
// The record "<name>.trashinfo" is created with O_EXCL and written whole before the item moves, under the
// first free name of "<name>", "<name>-0001", ... among a bounded number; a failure other than a taken name
// (no permission, no room, no inode left, a read-only volume) ends the move at once with the system's
// reason, and a record whose item could not follow is removed. Qt's own move to the Trash tries new names
// for as long as the record cannot be created, whatever the reason, and never returns on such a volume.
//
// Safe from any thread; every step is one local file-system call.
namespace Trash {

// Nothing once the item is in the Trash; otherwise why, for the user (the system's reason, or the Trash folder
// that is not the user's own), the item where it was.
std::optional<QString> move(const QString& path);

} // namespace Trash
