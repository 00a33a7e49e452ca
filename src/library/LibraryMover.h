#pragma once

#include "library/FileOps.h"
#include "library/MigrationManifest.h"

#include <QCoreApplication>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Moves the font files of the user's fonts folder (its top level only) into the managed library and
// back, recording each moved file in the migration manifest before it moves. Stateless operations;
// every file-system call goes through a FileOps.
//
// One move, both ways: a rename that never replaces when source and target share a file system;
// otherwise a copy to a hidden temporary beside the target, flushed, its SHA-256 compared with the
// source's, renamed into place without replacing, the target's folder flushed, and only then the source
// sent to the Trash. A user's file is never unlinked: the only files removed are the mover's own copies,
// and only while their source is intact. Backup copies are verified the same way.
//
// At most one migration or restore runs in the process at a time; a second one is refused (`busy`).
namespace LibraryMover {

// The managed library folder (Glyphora/Library in the user Library mapping), created with its parents
// on each access; answered even when creation fails.
QString managedLibraryURL();

// "otf", "ttf", "ttc", "otc", "dfont", "woff", "woff2".
const QSet<QString>& fontExtensions();
// The lower-cased extension of the name is one of fontExtensions().
bool hasFontExtension(const QString& fileName);

struct Plan {
    QStringList files; // sorted by file name in the localized standard order
    qint64 totalSize = 0;
    qint64 freeSpace = 0; // 0 when unknown
    bool operator==(const Plan& other) const = default;
};

struct Progress {
    enum class Phase { backup, moving, done };
    int done = 0; // the 0-based position of the file about to be handled; total in the final report
    int total = 0;
    QString currentFile; // its file name; empty in the final report
    Phase phase = Phase::moving;
    bool operator==(const Progress& other) const = default;
};
using ProgressCallback = std::function<void(const Progress&)>;

struct MigrationError {
    enum class Kind {
        notEnoughSpace,
        backupFailed,
        nothingToMove,
        // The manifest could not be written before a move: its own error text, unchanged.
        manifestWriteFailed,
        // The manifest file is there but unreadable, and could not be kept aside.
        manifestUnreadable,
        // Another migration or restore runs in this process.
        busy,
    };
    explicit MigrationError(
        Kind kind = Kind::nothingToMove, QString detail = {}, qint64 needed = 0, qint64 available = 0)
        : kind(kind)
        , needed(needed)
        , available(available)
        , detail(std::move(detail))
    {
    }

    Kind kind;
    qint64 needed; // notEnoughSpace: the bytes the move needs, and those available
    qint64 available;
    QString detail; // backupFailed: the failure's description; manifestWriteFailed: the write error

    QString description() const;
    bool operator==(const MigrationError& other) const = default;
};

struct MigrationResult {
    // On success, the manifest as saved: the earlier entries, then one per file moved now.
    MigrationManifest manifest;
    int moved = 0; // entries added by this migration
    std::optional<MigrationError> error;
    bool ok() const { return !error; }
};

struct RestoreReport {
    int restored = 0;
    int alreadyInPlace = 0;
    int missing = 0;
    QStringList checksumMismatch; // managed file names, in manifest order
    bool operator==(const RestoreReport& other) const = default;
};

struct RestoreResult {
    RestoreReport report;
    std::optional<MigrationError> error; // only `busy`: every file-system failure lands in the report
    bool ok() const { return !error; }
};

// What a migration or restore works on; each absent entry takes the program's own place.
struct Locations {
    std::optional<QString> source; // the user's fonts folder
    std::optional<QString> destination; // the managed library
    std::optional<QString> manifest; // "migration-manifest.json" in the data folder
};

// Lists the source's direct children: regular files (not symbolic links) with a font extension, hidden
// items left out. A source that cannot be listed gives an empty plan with no free space, and the
// destination is not looked at.
Plan plan(const Locations& locations = {}, FileOps& ops = FileOps::real());

MigrationResult migrate(
    bool backup, const Locations& locations, const ProgressCallback& onProgress, FileOps& ops = FileOps::real());

// Puts every recorded file back at its original path and checks its SHA-256. Entries whose paths cannot
// be trusted (a managed path that is not directly in the managed library; an original path that is not
// absolute and clean or has no font extension) are counted missing and kept.
RestoreResult restoreAll(
    const Locations& locations, const ProgressCallback& onProgress, FileOps& ops = FileOps::real());

// The first of "Inter.otf", "Inter (2).otf", "Inter (3).otf", ... in the folder at which nothing exists
// and that no entry of `taken` names.
QString uniqueDestination(const QString& fileName, const QString& folder, const QSet<QString>& taken, FileOps& ops);
// The backup folder's date and time: "yyyy-MM-dd-HHmmss", local time.
QString timestamp();

// True when the manifest's paths for an entry may be acted on (see restoreAll).
bool isTrustedEntry(const MigrationManifest::Entry& entry, const QString& managedFolder);

} // namespace LibraryMover
