#pragma once

#include "library/FileOps.h"
#include "library/MigrationManifest.h"

#include <QCoreApplication>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Moves the font files of the user's fonts folder (at any depth) into the managed library and back,
// recording each moved file in the migration manifest before it moves. Stateless operations; every
// file-system call goes through a FileOps.
//
// One move, both ways: a rename that never replaces when source and target share a file system;
// otherwise a copy to a hidden temporary beside the target, flushed, its SHA-256 compared with the
// source's, renamed into place without replacing, the target's folder flushed, and only then the source
// sent to the Trash. A user's file is never unlinked: the only files removed are the mover's own copies,
// and only while their source is intact; a restore whose library copy cannot go to the Trash keeps it,
// recorded. Backup copies are checked against their source and flushed together before any font moves; the
// backup folder takes its name only then, and a backup that fails removes its copies.
// The hidden temporaries a stopped copy leaves (".<name>.<random>.glyphora-part") are removed from the
// folders the manifest names at the start of each operation, and by recover() when a journal is there.
//
// Each move's record goes to the manifest's journal and stays there until the caller has activated or
// deactivated what moved and settles it: a journal found at start-up is the mark of an operation that
// stopped before its activation step, and tells which files that step still owes (recover()).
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

// A file's path under a folder ("Sous/Arial.ttf"): files of sub-folders may share a name. The whole path,
// as shown to the user, when the file lies elsewhere.
QString pathUnder(const QString& folder, const QString& path);

// A file that stayed where it was, and why.
struct NotMoved {
    QString file; // its path under the fonts folder
    QString reason;
    bool operator==(const NotMoved& other) const = default;
};

struct Plan {
    QStringList files; // sorted by file name in the localized standard order
    qint64 totalSize = 0;
    qint64 freeSpace = 0; // 0 when unknown
    QString source; // the folder the files were found under
    // Font files the listing found that no take-over can move, sorted as `files`: they stay where they are.
    QList<NotMoved> leftOut;
    bool operator==(const Plan& other) const = default;
    // A planned file as the user knows it: its path under the source.
    QString nameOf(const QString& file) const { return pathUnder(source, file); }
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
        // The manifest could not be written before the first move: what, where and why in `detail`.
        manifestWriteFailed,
        // The manifest file or its journal is there but unreadable, and could not be kept aside.
        manifestUnreadable,
        // Another migration or restore runs in this process.
        busy,
    };
    explicit MigrationError(Kind errorKind = Kind::nothingToMove, QString errorDetail = {}, qint64 neededBytes = 0,
        qint64 availableBytes = 0)
        : kind(errorKind)
        , needed(neededBytes)
        , available(availableBytes)
        , detail(std::move(errorDetail))
    {
    }

    Kind kind;
    qint64 needed; // notEnoughSpace: the bytes the move needs, and those available
    qint64 available;
    QString detail; // backupFailed: the failure's description; manifestWriteFailed: the unsaved manifest

    QString description() const;
    bool operator==(const MigrationError& other) const = default;
};

struct MigrationResult {
    // Unless it failed, the manifest as recorded: the earlier entries, then one per file moved now (a file
    // whose copy an entry recorded within the same second keeps that entry as it is).
    MigrationManifest manifest;
    int moved = 0; // files this migration took into the library
    // The files the plan left out, then the planned files that stayed where they were, each in plan order.
    QList<NotMoved> notMoved;
    bool madeBackup = false;
    // A change of the manifest the disk did not take (a dropped entry): why, what and where.
    std::optional<QString> manifestNotSaved;
    // The migration did not start moving: nothing moved.
    std::optional<MigrationError> error;
    bool ok() const { return !error; }
    // Managed files byte for byte the same as a font file left in the fonts folder because its name is not
    // UTF-8: fontconfig offers that one to every program, so the library's twin stays unlinked.
    QStringList sameAsLeftBehind;
    // What the caller activates: every managed file the manifest records but those.
    QStringList toActivate() const;
};

struct RestoreReport {
    int restored = 0;
    int alreadyInPlace = 0; // an identical file was already at the original path
    int missing = 0; // neither the managed file nor the original is there
    QStringList checksumMismatch; // managed file names, in manifest order
    // Entries kept, their file still in the managed library: the original path is taken by another file,
    // the path cannot be trusted, the move back failed.
    int notReturned = 0;
    QString firstReason;
    // Files back at their original path whose library copy could not go to the Trash: kept and still
    // recorded, so that a later restore sends them there.
    int copiesKept = 0;
    QString copiesKeptReason;
    bool operator==(const RestoreReport& other) const = default;
};

struct RestoreResult {
    RestoreReport report;
    // Managed files of the entries kept whose font is not back: they stay active.
    QStringList toActivate;
    // Managed paths of the entries whose font is back at its original path, or gone: no longer active.
    QStringList toDeactivate;
    std::optional<MigrationError> error; // `busy` or `manifestUnreadable`; file-system failures land in the report
    // A change of the manifest the disk did not take: why, what and where. The entries stay, naming files
    // that are back; the next restore finds them in place.
    std::optional<QString> manifestNotSaved;
    bool ok() const { return !error; }
};

// What an operation that stopped before its activation step left to do, read from the journal.
struct Recovery {
    bool pending = false; // a journal is there: settle() once the lists below are done
    QStringList toActivate; // moved in, not back at their original path
    QStringList toDeactivate; // entries dropped since: their files left the library
};

// What a migration or restore works on; each absent entry takes the program's own place.
struct Locations {
    std::optional<QString> source; // the user's fonts folder
    std::optional<QString> destination; // the managed library
    std::optional<QString> manifest; // "migration-manifest.json" in the data folder
};

// Every regular file (not a symbolic link) with a font extension under the source, at any depth as
// fontconfig reads it; hidden items, symbolic links and the activation link folder ("Glyphora" at the
// source's top) are left out. A file with a font extension that cannot be examined, or whose name is not
// UTF-8 (which neither the record nor the calls on its path could name), is left out too, and told with why.
// A source that cannot be listed gives an empty plan with no free space, and the destination is not looked at.
Plan plan(const Locations& locations = {}, FileOps& ops = FileOps::real());

// With `counted`, only those of the files the plan finds now move: the files the user agreed to move when
// they were counted. One counted that the plan no longer finds stays, and is told; one that arrived since
// waits for the next take-over. A file whose identical copy an earlier move left recorded in the library
// (a restore whose Trash refused that copy) is not copied again: it goes to the Trash, and the copy's entry
// is recorded anew as this move's.
MigrationResult migrate(bool backup, const Locations& locations, const ProgressCallback& onProgress,
    FileOps& ops = FileOps::real(), const std::optional<QStringList>& counted = std::nullopt);

// Puts every recorded file back at its original path, if that path is free, and checks its SHA-256; a
// file already there counts as in place only when it is identical. Entries whose paths cannot be trusted
// (see trustProblem) are reported and kept.
RestoreResult restoreAll(
    const Locations& locations, const ProgressCallback& onProgress, FileOps& ops = FileOps::real());

// At start-up: what an operation stopped before its activation step left to activate and deactivate;
// with a journal there, the temporaries its copies left go.
Recovery recover(const Locations& locations = {}, FileOps& ops = FileOps::real());
// What start-up found of a restore whose record the disk did not take (a full disk): entries whose
// library copy is gone while the file is back at its original path, byte for byte as it was moved.
struct Returned {
    QStringList managedPaths; // the entries dropped from the record, now no longer active either
    // The record could not be rewritten without them: why, what and where. They are gone all the same.
    std::optional<QString> notSaved;
};
// Drops those entries from the record and rewrites it; nothing to do leaves the file untouched. Entries
// that cannot be examined, or whose paths cannot be trusted, stay.
Returned dropReturned(const Locations& locations = {}, FileOps& ops = FileOps::real());

// A backup folder of a take-over: one beside the managed library named "backup-" and its timestamp, or
// the one the record names.
struct Backup {
    QString path;
    QDateTime madeAt; // from the folder's name, local time; invalid when the name does not say
    bool operator==(const Backup& other) const = default;
};
// Every whole backup kept beside the managed library (in its parent), with the one the record names even
// when it lies elsewhere or is gone; oldest first, those without a date last. A folder is a whole backup
// when it holds the mark completeMarkOf(); one without it, from before backups were marked, when it is not
// younger than the recorded one. The folder of a backup that failed is never listed.
QList<Backup> backups(
    const std::optional<QString>& recorded, const Locations& locations = {}, FileOps& ops = FileOps::real());

// The file a whole backup holds, written before the folder takes its name.
QString completeMarkOf(const QString& backupFolder);

// Folds the journal into the manifest file and removes it once the file reads back whole; nothing to do
// without a journal. A failure keeps both as they were (the journal still applies) and says so.
FileOps::Outcome settle(const Locations& locations = {}, FileOps& ops = FileOps::real());

// The first of "Inter.otf", "Inter (2).otf", "Inter (3).otf", ... in the folder at which nothing exists
// and that no entry of `taken` names.
QString uniqueDestination(const QString& fileName, const QString& folder, const QSet<QString>& taken, FileOps& ops);
// The backup folder's date and time: "yyyy-MM-dd-HHmmss", local time.
QString timestamp();

// Why an entry's paths may not be acted on, for the user; nothing when they may. The managed path must lie
// directly in the managed library; the original path inside the fonts folder (at any depth, absolute,
// clean, a font extension, no symbolic link between the folder and the file). Each name on the way is one
// a file can have (SafePath::isFileSystemName): the names of the files that moved, backslashes, line
// breaks and tabs included, come back as they were.
std::optional<QString> trustProblem(
    const MigrationManifest::Entry& entry, const QString& managedFolder, const QString& fontsFolder, FileOps& ops);

} // namespace LibraryMover
