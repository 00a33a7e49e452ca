#pragma once

#include "library/WatchedFolder.h"
#include "platform/DataFile.h"
#include "platform/FontRegistry.h"
#include "platform/Scheduler.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class ActivationManager;
class FolderMonitor;

// The folders of font files the user asked the program to watch, outside the system's font folders.
// Their files are registered for this process only (previews), and activated for every application
// through the activation manager when a folder's automatic activation is on. The list is kept in
// "watched-folders.json" (without the managed library's entry, which follows the move manifest).
//
// Scanning runs off the main thread; everything else runs on the main thread and may interleave at its
// awaits, except rescans, which run one at a time: a rescan requested while one runs makes it go round
// once more, and the request completes after that round. The library owns its file-system monitor.
// saveError says, while the last write of the list failed, what could not be saved and why (the file
// keeps its previous content).
//
// A folder is away while its files cannot be read where they were: it is missing, cannot be listed, or is
// the empty directory left in place of the one whose files were listed (a disk not mounted). An away
// folder keeps its list, registrations and activations; the list saves which directory each folder was
// when last listed, so a disk away at start-up is told from a folder emptied while the program was closed.
// The folder deleted and made again empty at its path, on the same file system and no mount point then or
// now, is not away: its files are gone, and their registrations and activations go with them.
// A folder listed as a mount point that is one no longer is the directory its disk left, away, until it
// holds fonts: then it has returned as a plain folder, and what is saved of it follows. Its return is looked
// for through the monitor's lookouts and checkAwayFolders().
//
// An active file that leaves its folder's list keeps its activation (its entry and its link) for a minute:
// a folder remade and refilled, a file saved by deleting and writing it again, a slow copy are back at the
// same paths before that, as the user chose them. The list, and with it the library, shows only what is on
// disk meanwhile; a file not back after the minute loses its activation.
class FolderLibrary : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<WatchedFolder> folders READ folders NOTIFY foldersChanged)
    Q_PROPERTY(QHash<QString, QStringList> files READ files NOTIFY filesChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(std::optional<QString> saveError READ saveError NOTIFY saveErrorChanged)
public:
    struct AddError {
        // unsaved: the list with the new folder could not be written, so the folder is not added.
        enum class Kind { nested, alreadyWatched, systemFolder, empty, unsaved };
        Kind kind = Kind::empty;
        // nested: the display name of the folder that already covers the new one; unsaved: the new one's
        QString name;

        QString description() const;
        bool operator==(const AddError& other) const = default;
    };
    struct AddResult {
        int fileCount = 0; // font files found in the added folder
        int unreadableCount = 0; // of those, the files in which no face can be read
        std::optional<AddError> error;
        // The display names of the watched folders inside the new one, which it took in: they leave the list.
        QStringList absorbed;
        QString id; // the added folder's
        bool ok() const { return !error; }
    };

    FolderLibrary(ActivationManager& activation, FontRegistry& previews, Scheduler& scheduler = realScheduler(),
        QObject* parent = nullptr);
    ~FolderLibrary() override;

    QList<WatchedFolder> folders() const { return m_folders; }
    QHash<QString, QStringList> files() const { return m_files; }
    bool isScanning() const { return m_isScanning; }
    qint64 revision() const { return m_revision; }
    const std::optional<QString>& saveError() const { return m_saveError; }
    // Whether the last look at the folder found it away (see above).
    bool isAway(const QString& id) const;
    // Whether the file lies in a watched folder that was a mount point when listed and is none now.
    bool isOnAwayDisk(const QString& path) const;
    // The saved list, when it was there at construction but did not read: kept aside, the list starts empty.
    const std::optional<DataFile::KeptAside>& unreadableStateFile() const { return m_unreadableStateFile; }
    // Files asked to be registered for this process and not asked to be unregistered since.
    QSet<QString> previewRegistered() const { return m_previewRegistered; }

    // Picks, among the files of a whole-folder activation (a folder's automatic activation, "Tout
    // activer"), the ones it links; without a filter, all of them. What the user activates face by face
    // never goes through it.
    using ActivationFilter = std::function<QCoro::Task<QStringList>(QStringList files)>;
    void setActivationFilter(ActivationFilter filter);
    // Activates the files of a whole-folder activation that the filter keeps; answers how many it left out.
    QCoro::Task<int> activateWholeFolder(QStringList files);

    QCoro::Task<AddResult> add(QString path);
    // False when the list without the folder could not be saved: the folder then stays, watched and
    // active as before, since the next start would find it again.
    QCoro::Task<bool> remove(QString id);
    // Turning it on activates the folder's files: answers how many of them the activation filter left out.
    // Nothing when the list with the new setting could not be saved: the folder keeps its setting and
    // nothing is activated, as the next start would find it.
    QCoro::Task<std::optional<int>> setAutoActivate(QString id, bool on);
    std::optional<WatchedFolder> folder(const QString& id) const;
    // The watched folder a file belongs to: the innermost one that holds it.
    std::optional<WatchedFolder> folderContaining(const QString& path) const;
    // Lists the managed library while it holds moved files, as the manifest on disk says, and only then.
    void refreshManagedLibraryEntry();
    // The same, from what the caller knows of the moved files: a restore the disk could not record still
    // has the manifest name files that are back.
    void refreshManagedLibraryEntry(bool holdsMovedFiles);

    // Rescans every existing watched folder, one after another.
    QCoro::Task<> rescanAll();
    // (Re)starts monitoring the watched folders that exist now.
    void startMonitoring();
    bool isMonitoring() const;
    QStringList monitoredFolders() const;
    // The debounced rescan, 1.5 s after the last request; the monitor's reports land here.
    void scheduleRescan();
    // Looks again, without walking them, at the folders that are away, and rescans when one changed.
    QCoro::Task<> checkAwayFolders();

    // What a walk of a folder found.
    struct Scan {
        QStringList files; // sorted in plain text order
        // Folders below the root that could not be listed (no permission, an I/O error): what was found
        // in them before stays, as for a folder that is gone.
        QStringList unlisted;
        bool rootListed = false; // false also when the root is missing or no folder
        // Entries of any kind directly in the root: an empty root may be a mount point without its disk.
        bool rootEmpty = true;
        // Which directory the root is (device, inode, and the file system's generation number or birth
        // time of that inode); zeros when unknown. An empty root that is the directory whose files were
        // listed was emptied; another one in its place is a mount point without its disk.
        std::array<quint64, 3> rootIdentity {};
        // Whether the root is the root of a mounted file system.
        bool rootIsMountPoint = false;

        bool operator==(const Scan& other) const = default;
    };
    using Scanner = std::function<Scan(const QString& path)>;

    // The font files below a folder; hidden and symbolically linked folders are not entered. scan() walks
    // off the main thread.
    static QCoro::Task<Scan> scan(QString path);
    static Scan scanSync(const QString& path);
    // What scanSync says of the root alone, without listing anything below it.
    static Scan rootOf(const QString& path);
    // Replaces the walk of rescans (tests stand for folders the file system refuses to list with it);
    // an empty function restores scanSync.
    void setScanner(Scanner scanner);

    // How many of the files hold no face the program can read (no font, a damaged one, gone).
    static int unreadableCount(const QStringList& files);
    // "Bibliothèque Glyphora" for the managed library's entry, else the folder's own name.
    static QString displayName(const WatchedFolder& folder);

    static QString stateFilePath();
    // Which directory a folder was when last listed.
    struct Root {
        std::array<quint64, 3> identity {}; // as Scan::rootIdentity
        bool isMountPoint = false;
        bool operator==(const Root& other) const = default;
    };
    // The folders of a saved file's bytes, paths as written; nothing unless every entry reads. The roots
    // saved with them, by NFC id, go to roots when given (an entry without one, or with one that does not
    // read, has none).
    static std::optional<QList<WatchedFolder>> parseSavedFolders(
        const QByteArray& bytes, QHash<QString, Root>* roots = nullptr);
    // Absolute, "." and ".." removed, symbolic links resolved (as far as the path exists).
    static QString normalizedPath(const QString& path);

signals:
    void foldersChanged();
    void filesChanged();
    void isScanningChanged();
    void revisionChanged();
    // Also when a failed save fails again: each failed change is told.
    void saveErrorChanged();
    // The monitor could not list the watched folders' subfolders: changes inside them go unseen.
    void monitoringFailed(const QString& reason);
    // A rescan found files new to a folder already listed (dropped in, or in a subfolder made since), and
    // `count` of them hold no face the program can read. The folder's display name.
    void unreadableFilesFound(const QString& folder, int count);
    void awayChanged();
    // Folders that were away are read again: what failed to read in them while they were away reads now.
    void foldersReturned(const QStringList& paths);

private:
    QCoro::Task<> rescanPass();
    // unreadableCount, off the main thread: it opens every file.
    static QCoro::Task<int> countUnreadable(QStringList files);
    QCoro::Task<Scan> walk(QString path) const;
    QCoro::Task<QList<Scan>> walkAll(QStringList paths) const;
    // The new list of a folder from a walk, with the earlier entries under the folders it could not list;
    // nothing when the folder counts as unavailable.
    std::optional<QStringList> listAfter(const Scan& scan, const WatchedFolder& folder) const;
    // Stores a folder's new list, registering its new files for this process (and activating them when
    // the folder asks and activate is true); answers the files newly registered.
    QCoro::Task<QStringList> apply(QStringList newFiles, WatchedFolder folder, bool activate = true);
    QCoro::Task<> unregisterPreview(QStringList paths);
    // Keeps the activation of the active files among these, gone from their list, until a minute has passed.
    void holdDeparted(const QStringList& paths);
    // Withdraws the activations of the files that left a minute ago or more and are not back.
    void dropDeparted();
    // The active files of the accepted lists' folders that are gone from the disk although no list names
    // them (their entries outlived a list that was lost, at a restart).
    QStringList goneActiveFiles(const QList<std::pair<QString, Scan>>& accepted) const;
    void load();
    void save();
    // Writes the list given, saying what failed in saveError unless told not to tell; true unless the file
    // kept its previous list.
    bool saveList(const QList<WatchedFolder>& folders, bool tell = true);
    // Records the root a folder's accepted list was read from; true when it differs from the one recorded.
    bool recordRoot(const QString& id, const Scan& scan);
    // The away folders as the last look found them, each with what its root looked like then.
    void setAway(QHash<QString, Scan> away);
    // Watches the folders that are there and looks out for the others, once monitoring was asked for.
    void refreshMonitoring();
    bool isListed(const QString& id) const;
    void setFolders(const QList<WatchedFolder>& folders);
    void setIsScanning(bool scanning);
    void bumpRevision();

    ActivationManager* m_activation;
    FontRegistry* m_previews;
    Scheduler* m_scheduler;
    QList<WatchedFolder> m_folders;
    QHash<QString, qsizetype> m_folderIndex; // NFC id -> position in m_folders
    Scanner m_scanner;
    ActivationFilter m_activationFilter;
    QHash<QString, QStringList> m_files;
    QHash<QString, Root> m_roots; // NFC id -> the root whose files were listed
    QHash<QString, Scan> m_away; // NFC id -> what its root looked like when it was found away
    bool m_isScanning = false;
    qint64 m_revision = 0;
    std::optional<DataFile::KeptAside> m_unreadableStateFile;
    std::optional<QString> m_saveError;
    QSet<QString> m_previewRegistered;
    FolderMonitor* m_monitor;
    DebouncedAction m_rescanDebounce;
    bool m_rescanRunning = false;
    bool m_rescanAgain = false;
    bool m_monitoring = false;
    // Active files gone from their list, each with when its minute ends on the scheduler's clock: one entry a
    // path, dropped at the end of its minute or when the file is listed again.
    QHash<QString, qint64> m_departed;
    DebouncedAction m_departedDrop;
};
