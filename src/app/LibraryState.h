#pragma once

#include "app/SearchIndex.h"
#include "core/FontClass.h"
#include "core/FontFamily.h"
#include "core/FontIndexStore.h"
#include "core/FontIndexer.h"
#include "core/FontRecord.h"
#include "platform/Scheduler.h"

#include <QCoro/QCoroTask>

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class ActivationManager;
class FaceCharacterSets;
class FingerprintIndex;
class FolderLibrary;
class Notices;
class QThreadPool;

// The font library as the state shows it: the records and their families with the lookups over them,
// the load that reads, checks and rebuilds the index, the re-sync that follows the registered fonts, and
// the commands that activate families and manage the watched folders. Part of the state, which owns it;
// confined to the main thread like the state.
class LibraryState : public QObject {
    Q_OBJECT

    Q_PROPERTY(QList<FontRecord> allRecords READ allRecords NOTIFY allRecordsChanged)
    Q_PROPERTY(QList<FontFamily> families READ families NOTIFY familiesChanged)
    Q_PROPERTY(QSet<QString> adobeIndexedIDs READ adobeIndexedIDs NOTIFY adobeIndexedIDsChanged)
    Q_PROPERTY(bool isIndexing READ isIndexing NOTIFY isIndexingChanged)
    Q_PROPERTY(bool isBuildingIndex READ isBuildingIndex NOTIFY isBuildingIndexChanged)
    Q_PROPERTY(bool isRebuildingIndex READ isRebuildingIndex NOTIFY isRebuildingIndexChanged)
    Q_PROPERTY(double indexProgress READ indexProgress NOTIFY indexProgressChanged)
    Q_PROPERTY(QString indexMessage READ indexMessage NOTIFY indexMessageChanged)
    Q_PROPERTY(std::optional<QString> loadError READ loadError WRITE setLoadError NOTIFY loadErrorChanged)

public:
    // A family's activation as the pill shows it, from the faces that lie in watched folders.
    enum class ActivationState { system, active, inactive, partial };
    Q_ENUM(ActivationState)

    // The sidebar's family counts.
    struct LibraryCounts {
        std::map<FontClass, qint64> byClass;
        qint64 variable = 0;
        qint64 color = 0;
        bool operator==(const LibraryCounts& other) const = default;
    };

    using LanguageCounts = QHash<QString, qint64>; // coverage row id → families covering it

    // What the library is built over, all of it kept for longer than the library. The store is null when
    // it could not be opened.
    struct Services {
        std::shared_ptr<FontIndexStore> store;
        Scheduler* scheduler = nullptr;
        QThreadPool* userInitiatedPool = nullptr;
        QThreadPool* utilityPool = nullptr;
        ActivationManager* activation = nullptr;
        FolderLibrary* folderLibrary = nullptr;
        FingerprintIndex* fingerprints = nullptr;
        Notices* notices = nullptr;
    };

    explicit LibraryState(const Services& services);
    ~LibraryState() override;

    // The start-up load, run each time the main window comes on screen: it tells when it starts
    // (loadStarted), shows the stored records at once and tells so (storedRecordsShown), then reads the
    // saved activations and the watched folders, then whether the stored records are current: the
    // stamp of what the system offers saved with them says so while it is unchanged and no record's file
    // was rewritten in place; else the system's listing is compared with them file by file ("Vérification
    // de la bibliothèque…" over a library shown), and a new stamp saved when it confirms them. Otherwise a
    // rebuild, which takes over the stored records of unchanged files, replaces them and is saved.
    // A call while a load runs returns at once; without a store it does nothing.
    QCoro::Task<> load();
    // Empties the stored records, then loads again (which therefore rebuilds). Asked while a load runs,
    // it waits for that load to end first; a request made while another one waits joins it. Without a
    // store it does nothing.
    QCoro::Task<> rebuildIndex();
    // The families of records and their folded search texts as a save keeps them beside the records, so
    // that the next start shows them without grouping, sorting and folding every face again.
    static void groupForStore(const QList<FontRecord>& records, FontIndexStore::RecordSources& sources);

    // The Adobe Fonts id of a face in Creative Cloud's font cache: the text after
    // "/CoreSync/plugins/livetype/.r/." up to the next "."; nothing elsewhere or when that text is empty.
    static std::optional<QString> adobeFontsID(const QString& filePath);

    // Library data.
    const QList<FontRecord>& allRecords() const { return m_allRecords; }
    // The records grouped into families, sorted by name.
    const QList<FontFamily>& families() const { return m_families; }
    const QSet<QString>& adobeIndexedIDs() const { return m_adobeIndexedIDs; }
    // Raised at every installation of a record list, before any observer hears of it, even when the list
    // is as long as the one it replaces: what is worked out from the records is kept with the revision it
    // was worked out for.
    qint64 recordsRevision() const { return m_recordsRevision; }

    // Indexing progress and the start-up error.
    bool isIndexing() const { return m_isIndexing; }
    // Within a load, the part that builds the index (nothing stored, or the stored index is out of date)
    // and saves it; reading a stored index is not building.
    bool isBuildingIndex() const { return m_isBuildingIndex; }
    // From a rebuild's request until its load ends (its wait for a running load included): the library
    // shown is about to be replaced.
    bool isRebuildingIndex() const { return m_isRebuildingIndex; }
    double indexProgress() const { return m_indexProgress; }
    const QString& indexMessage() const { return m_indexMessage; }
    // Whether a load is checking the library it already shows against the disk (indexMessage says so
    // then); changes with indexMessageChanged.
    bool isCheckingLibrary() const { return m_checksShownIndex; }
    // Whether families and allRecords are the library's: not while the session's first load has
    // installed nothing yet, when their counts would be a zero that no library gave. Changes with
    // isIndexingChanged or familiesChanged.
    bool isLibraryKnown() const { return m_hasInstalled || !m_isIndexing; }
    // Whether an empty family list means an empty library: once a load installed records or ended.
    // Before that (the session's first load not started, or still reading) nothing was read yet.
    // Followed through familiesChanged and isIndexingChanged: an installation that changes no family
    // is part of a load, whose end is told.
    bool hasReadLibrary() const { return m_hasInstalled || m_hasEndedLoad; }
    const std::optional<QString>& loadError() const { return m_loadError; }
    void setLoadError(const std::optional<QString>& error);

    // Activates or deactivates, for every application, the faces of the families that lie in watched
    // folders; the system's own fonts are never touched. A failed activation is reported as an error
    // notice; a failed deactivation is not reported. Nothing to do: no change, no notice.
    QCoro::Task<> setActive(QList<FontFamily> families, bool active);

    // The watched-folder commands. They return at once; the returned task is there for callers that
    // want to wait, nothing needs to hold it. The folders come from the folder chooser of the interface.
    // Adds each folder in turn with a notice per folder (its file count, or why it was refused), then
    // brings the records in step with the fonts now registered, once.
    QCoro::Task<> addWatchedFolder(QStringList paths);
    // Tells that the folder goes (removingWatchedFolder) before anything goes, then removes the folder and
    // re-syncs the records.
    QCoro::Task<> removeWatchedFolder(QString id);
    // A setting the list could not keep is not taken: the folder keeps the previous one, nothing is
    // activated, and an error notice says so.
    QCoro::Task<> setAutoActivate(QString id, bool on);
    // Activates every font file of the folder but the copies of installed faces, or deactivates every one;
    // the views follow the active set, and only the copies left out are told (a notice with their count),
    // as they are when the folder's automatic activation is turned on.
    QCoro::Task<> setFolderActive(QString id, bool active);
    // Distinct families with a face inside the folder; 0 for an id that names no watched folder. The
    // managed library counts the families of all its files, as its sheet counts them, copies of installed
    // faces included: every file of it is one the user handed over.
    qint64 familyCount(const QString& folderId) const;
    // Files that arrived later in a watched folder (the folder library's rescan found them) and cannot be
    // read are told as those of a folder being added: an error notice with their count.
    void tellUnreadableArrivals(const QString& folder, int count);

    // Files of watched folders that the library hides because each of their faces is a copy of an
    // installed face (the installed file holds the record of every PostScript name the file carries), or
    // because another file of their folder has the same bytes (one of them is kept, see
    // findInstalledCopyFamilies). Linked for every application, such a file would make other programs list
    // its family twice, so whole-folder activations leave it out; the user can still activate it on
    // purpose. Found off the main thread after each change of the records or of the folders' files.
    QSet<QString> installedCopies() const
    {
        return { m_installedCopyFamilies.keyBegin(), m_installedCopyFamilies.keyEnd() };
    }
    // How many files of the folder installedCopies holds.
    qint64 installedCopyCount(const QString& folderId) const;
    // The files among these that a whole-folder activation links: all but the copies of installed faces.
    QCoro::Task<QStringList> withoutInstalledCopies(QStringList files);
    // The names (NFC) of the families whose faces the copies of installed faces inside the folder repeat.
    QSet<QString> installedCopyFamilies(const QString& folderId) const;
    // Raised with every change of installedCopies or of the groups of byte-identical files.
    qint64 installedCopiesRevision() const { return m_installedCopiesRevision; }

    // The one rule of every activation of many files at once (a folder's "Tout activer" and automatic
    // activation, the library manager's take-over and "Tout activer", a host's fonts): the copies of
    // installed faces stay unlinked, and of files with the same bytes only one is linked. Answers the files it left
    // out; the activation tells its own failures.
    QCoro::Task<QStringList> activateLeavingOutCopies(QStringList files);
    // The notice of an activation that began at `mark` (Notices::errorMark) and left that many copies of
    // installed faces out; nothing for none. The activation's own failures stay in view after it.
    void tellInstalledCopiesLeftOut(int count, quint64 mark);

    // Files of the managed library that a restore put back at their place while the record of the moves
    // could not drop them (a full disk): found at start-up, dropped from that record and from the active
    // set. Kept here for the session, so that what is shown follows the disk also when the record could
    // not be rewritten.
    const QSet<QString>& returnedToPlace() const { return m_returnedToPlace; }

    // Brings the records in step with the fonts registered now, without a rebuild: faces no longer
    // available (or whose file is gone) leave, new or moved faces are read and appended, and a changed
    // list is installed and saved. Skipped while the index is being built or without a store; never fails.
    QCoro::Task<> refreshRegisteredFonts();

    // Counts and lookups, cached per family list.
    LibraryCounts counts() const;
    LanguageCounts languageCounts() const;
    std::optional<FontRecord> record(const QString& postScriptName) const;
    // The library's family of that name (canonically equivalent names are one family).
    std::optional<FontFamily> familyNamed(const QString& name) const;
    // A face whose file has a byte-identical twin in its folder is active when either file is linked: the
    // record names one file of a face, not necessarily the one linked.
    ActivationState activationState(const FontFamily& family) const;
    // The family's faces that lie in a watched folder and whose files are not active, in face order: what
    // keeps a partly active family from being active.
    QList<FontRecord> inactiveFaces(const FontFamily& family) const;
    // The files of the family's faces that lie in a watched folder, in face order; for a face whose file is
    // not active while a byte-identical twin of it is, that twin, so that switching the family on links no
    // second copy and switching it off unlinks the one that is linked.
    QStringList managedPaths(const FontFamily& family) const;

    // For the parts above.
    // The families keyed by their name (NFC), installed with them.
    const QHash<QString, FontFamily>& familyByName() const { return m_familyByName; }
    // The families' folded search texts, installed with them.
    const SearchIndex& searchIndex() const { return m_searchIndex; }
    // The characters of the faces, warmed up with every installation.
    const std::shared_ptr<FaceCharacterSets>& characterSets() const { return m_characterSets; }
    // The error shown in place of the library when the store cannot serve.
    void setStoreError(const FontIndexStore::StoreError& error);

signals:
    void allRecordsChanged();
    void familiesChanged();
    void adobeIndexedIDsChanged();
    void isIndexingChanged();
    void isBuildingIndexChanged();
    void isRebuildingIndexChanged();
    void indexProgressChanged();
    void indexMessageChanged();
    void loadErrorChanged();
    // A rebuild of the index begins: whatever keeps what the files looked like drops it.
    void rebuildStarted();
    // A load begins (with a store, and none running): what the start-up reads besides the library starts.
    void loadStarted();
    // The load has shown the stored records, or found none to show: the lists kept beside them are read.
    void storedRecordsShown();
    // A re-sync that followed the registered fonts ended.
    void registryResynced();
    // The watched folder is about to go: nothing should show it any more.
    void removingWatchedFolder(const QString& id);
    void installedCopiesChanged();
    void returnedToPlaceChanged();
    // Watched folders that were away (a disk unmounted) are back, where names lie in their files forgotten:
    // whatever shows a face that did not read meanwhile reads it again.
    void foldersReturned(const QStringList& paths);

private:
    // The state's construction starts the registry's observation and the search for installed copies,
    // its destruction stops the watch.
    friend class AppState;
    // Tests install records through it.
    friend struct AppStateLibraryTestAccess;

    void setAdobeIndexedIDs(const QSet<QString>& ids);
    void followReturnedFolders(const QStringList& paths);
    // Each face of the family that lies in a watched folder, with whether its file or a twin of it is active.
    void forEachManagedFace(
        const FontFamily& family, const std::function<void(const FontRecord&, bool isActive)>& visit) const;
    // The file that stands for this one in the activation: itself, unless it is not active and a
    // byte-identical twin of its folder is.
    QString linkedFileOf(const QString& path, const QSet<QString>& activePaths) const;
    void setIsIndexing(bool indexing);
    void setIsBuildingIndex(bool building);
    void setIsRebuildingIndex(bool rebuilding);
    void setIndexProgress(double progress);
    void setIndexMessage(const QString& message);

    // What installing a record list derives from it; pure, so a load prepares it off the main thread.
    struct Installation {
        QList<FontRecord> records;
        QList<FontFamily> families;
        QHash<QString, FontFamily> familyByName; // keyed by the family's name (NFC)
        QSet<QString> adobeIDs;
        SearchIndex searchIndex;
        QList<FontRecord> representatives; // each family's, in family order
    };
    // The families come from stored when it holds them in the current form for these records.
    static Installation prepareInstallation(
        QList<FontRecord> records, const FontIndexStore::RecordSources* stored = nullptr);
    // What stored families and their texts depend on: the order of the interface language, the folding.
    static QString familiesForm();
    // What a start reads of the stored index, off the main thread; the faces' places in their files go
    // to the process's resolver on the way.
    // The page check the store's opening left runs beside the reading, on the pool; a damaged file is
    // replaced by a fresh one there, and nothing read from it is kept.
    struct StoredIndex {
        Installation installation;
        FontIndexStore::RecordSources sources; // without the face indices, handed over already
        // Set when the file was found damaged and replaced: what the replacement reported, and its error.
        std::optional<FontIndexStore::OpenReport> replaced;
        std::optional<FontIndexStore::StoreError> replaceError;
    };
    static StoredIndex readStoredIndex(std::shared_ptr<FontIndexStore> store, QThreadPool* pool, bool withRecords);
    // Start-up: the activation step of a library move or restore that stopped before it.
    QCoro::Task<> finishInterruptedMove();
    // Start-up: the entries of files a restore put back whose drop the record did not take (returnedToPlace).
    QCoro::Task<> dropReturnedFonts();
    // The end of every load that found or made records: message, fingerprints, flags, startup notice.
    void finishLoad();
    // The end of a load whose work failed: the library shown stays, the flags clear so that a later load
    // or a rebuild runs, and a notice says what failed.
    void failLoad(const QString& reason);
    // Installs a new record list as the library: families, lookups, Adobe ids, search index, progress 1.
    void apply(QList<FontRecord> records);
    void install(Installation installation);
    // Forgets what was read of the files that another version of replaced between the two lists.
    static void forgetRewrittenFiles(const QList<FontRecord>& before, const QList<FontRecord>& after);
    // Drops the counts, language counts and record lookup and raises the records revision.
    void dropRecordCaches();
    // maxWorkers: FingerprintIndex::build's; 0 for all the index's threads.
    void startFingerprintsInBackground(int maxWorkers = 0);
    void showBuildProgress(qint64 done, qint64 total);
    // Starts the index build over the listed descriptors on the user-initiated pool, its progress
    // reports queued to the main thread; records of an earlier build stand for unchanged files.
    // A build that fails ends the load (failLoad); nothing comes back then.
    QCoro::Task<std::optional<FontIndexer::BuildResult>> startRebuild(
        QList<FontDescriptor> descriptors, QList<FontRecord> reusable);

    // Keeps installedCopies current and has whole-folder activations leave those copies out.
    void followInstalledCopies();
    // Finds installedCopies again; a request while a search runs makes it go round once more.
    void refreshInstalledCopies();
    QCoro::Task<> searchInstalledCopies();
    // The files among these whose every face is a copy of an installed face, and those that repeat another
    // of them byte for byte (all but one of each group).
    QCoro::Task<QSet<QString>> findInstalledCopies(QStringList files);
    // The same, each with the families (NFC) of the installed faces it repeats, over sets of files each
    // handled together: a file byte for byte the same as another of its set is a copy of that one.
    struct CopySearch {
        QHash<QString, QSet<QString>> copies;
        QList<QStringList> twins; // the groups of byte-identical files, the one kept first
    };
    QCoro::Task<CopySearch> findInstalledCopyFamilies(QList<QStringList> sets);

    // Observes the registered-fonts notification; the watch of the font folders is started by the first
    // load (startRegistryWatch).
    void startWatchingFontRegistry();
    // Starts the watch of the font folders when nobody has; the watch this state started stops with it.
    // Listing every font folder takes longer than showing the stored index, so the first load starts it
    // once that index is shown, lists the folders off the main thread, and starts the watch before it
    // checks the index against the disk: a change made before the watch began is found by that check, one
    // made after by the watch.
    QCoro::Task<> startRegistryWatch();
    void stopWatchingFontRegistry();
    // A burst of notifications gives one re-sync, 1.5 s after the last of them.
    void scheduleRegistryRefresh();

    std::shared_ptr<FontIndexStore> m_store;
    Scheduler& m_scheduler;
    QThreadPool* m_userInitiatedPool;
    QThreadPool* m_utilityPool;
    ActivationManager& m_activation;
    FolderLibrary& m_folderLibrary;
    FingerprintIndex& m_fingerprints;
    Notices& m_notices;

    // Rebuild progress reports are queued to the main thread; those arriving after the build ended
    // are dropped so they cannot overwrite the later steps' message.
    bool m_acceptingProgress = false;
    // A load checks the index it already shows against the disk: the check's message stands for its
    // build's, which would describe as a full analysis what mostly takes records over.
    bool m_checksShownIndex = false;
    bool m_hasInstalled = false; // records were installed at least once
    bool m_hasEndedLoad = false; // a load ended at least once, whatever it installed

    // Stored state, in the designed declaration order.
    QList<FontRecord> m_allRecords;
    QList<FontFamily> m_families;
    qint64 m_recordsRevision = 0;
    bool m_isIndexing = false;
    bool m_isBuildingIndex = false;
    double m_indexProgress = 0;
    QString m_indexMessage;
    std::optional<QString> m_loadError;
    QHash<QString, FontFamily> m_familyByName; // keyed by the family's name (NFC)
    QSet<QString> m_adobeIndexedIDs;

    mutable std::optional<std::pair<qint64, LibraryCounts>> m_countsCache;
    mutable std::optional<std::pair<qint64, LanguageCounts>> m_languageCountsCache;
    // PostScript name (NFC) → index of its first record, per record list.
    mutable std::optional<QHash<QString, qsizetype>> m_recordIndex;
    SearchIndex m_searchIndex;
    std::shared_ptr<FaceCharacterSets> m_characterSets;

    QHash<QString, QSet<QString>> m_installedCopyFamilies; // each copy → the families it repeats
    QHash<QString, QStringList> m_twinsOf; // each file with a byte-identical twin in its folder → its group
    qint64 m_installedCopiesRevision = 0;
    QSet<QString> m_returnedToPlace;
    bool m_searchingCopies = false;
    bool m_searchCopiesAgain = false;
    Scheduler::TimerId m_registryRefreshTask = 0; // the pending debounced re-sync; 0 for none
    bool m_startedRegistryWatch = false;
    bool m_registryWatchAsked = false;
    bool m_checkedStorePages = false; // by the first load
    bool m_isRebuildingIndex = false;
    // A rebuild waits for the running load to end before it empties the store.
    bool m_rebuildWaits = false;
    int m_rebuildsRunning = 0; // rebuilds between their request and the end of their load
};
