#pragma once

#include "adobe/AdobeFontsLibrary.h"
#include "app/FaceCharacterSets.h"
#include "app/Notices.h"
#include "app/ObservedValue.h"
#include "app/Filters.h"
#include "app/SearchIndex.h"
#include "app/SidebarSelection.h"
#include "app/SmartCollection.h"
#include "bridge/HostApp.h"
#include "bridge/HostBridge.h"
#include "bridge/MissingFontsWatcher.h"
#include "core/FontClass.h"
#include "core/FontFamily.h"
#include "core/FontIndexStore.h"
#include "core/FontIndexer.h"
#include "core/FontRecord.h"
#include "google/GoogleFontFamily.h"
#include "platform/DataFile.h"
#include "platform/Scheduler.h"
#include "platform/Text.h"

#include <QCoro/QCoroTask>

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <map>
#include <memory>
#include <optional>
#include <utility>

class ActivationManager;
class AdobeFontsState;
class AppleEventRunner;
class Cancellation;
class Browsing;
class DesktopOpener;
class FingerprintIndex;
class FolderLibrary;
class FontIndexStore;
class FontRegistry;
class GoogleFontsState;
class GoogleIdentifyIndex;
class GooglePreviewStore;
class HostActions;
class HostApps;
class HostBridge;
class HostScriptRunner;
class HttpClient;
class QThreadPool;
class Settings;
class UserLists;
class Workspace;

// The one observable object through which every view reaches the library and the services around it.
// Confined to the main thread: background work hands its results back here before any property changes.
//
// Observation: each observed property has a NOTIFY signal that fires only when an assignment changes
// the value (texts by canonical equivalence); an equal assignment is stored silently. Editing an observed
// container in place emits its signal once per edit. Caches, counters and task handles that no view reads
// are plain members.
//
// Operations that change or reload a list take their arguments by value: a caller may well hand in an
// element of the very list the operation replaces.
class AppState : public QObject {
    Q_OBJECT

    Q_PROPERTY(QList<FontRecord> allRecords READ allRecords NOTIFY allRecordsChanged)
    Q_PROPERTY(QList<FontFamily> families READ families NOTIFY familiesChanged)
    Q_PROPERTY(QSet<QString> adobeIndexedIDs READ adobeIndexedIDs NOTIFY adobeIndexedIDsChanged)
    Q_PROPERTY(bool isIndexing READ isIndexing NOTIFY isIndexingChanged)
    Q_PROPERTY(bool isBuildingIndex READ isBuildingIndex NOTIFY isBuildingIndexChanged)
    Q_PROPERTY(double indexProgress READ indexProgress NOTIFY indexProgressChanged)
    Q_PROPERTY(QString indexMessage READ indexMessage NOTIFY indexMessageChanged)
    Q_PROPERTY(std::optional<QString> loadError READ loadError WRITE setLoadError NOTIFY loadErrorChanged)

public:
    // The sidebar's family counts.
    struct LibraryCounts {
        std::map<FontClass, qint64> byClass;
        qint64 variable = 0;
        qint64 color = 0;
        bool operator==(const LibraryCounts& other) const = default;
    };

    // What the state is built over. Each absent entry takes the program's own: the real scheduler, the
    // user defaults at their usual place, "index.sqlite" in the data folder, the two work pools, the
    // registry that activates fonts for every application and the one that previews them in this process,
    // the web client (the Google Fonts catalogue and installs, and the preview fonts and the identify
    // index, which otherwise make their own), the X11 workspace of $DISPLAY, the Linux host-script runner,
    // the resources beside the executable.
    struct Dependencies {
        Scheduler* scheduler = nullptr;
        Settings* settings = nullptr;
        std::optional<QString> storePath;
        QThreadPool* userInitiatedPool = nullptr;
        QThreadPool* utilityPool = nullptr;
        FontRegistry* userRegistry = nullptr;
        FontRegistry* processRegistry = nullptr;
        std::shared_ptr<HttpClient> httpClient;
        Workspace* workspace = nullptr;
        HostScriptRunner* hostScriptRunner = nullptr;
        std::optional<QString> bridgeResourcesFolder;
        DesktopOpener* desktop = nullptr; // the file manager and the web browser
        // Whether the index and its folder may be written; the file system's answer when empty.
        FontIndexStore::WriteAccess indexWriteAccess;
    };

    // Creates the owned services in their start-up order: opens the index store (a failure becomes
    // `loadError` and leaves the state without a store), reads the saved active set, creates the watched
    // folders. Registers nothing with the system: load() does.
    explicit AppState(QObject* parent = nullptr);
    explicit AppState(Dependencies dependencies, QObject* parent = nullptr);
    ~AppState() override;

    // Owned services, created once and never replaced. The store is null for the life of the process
    // when it could not be opened.
    FontIndexStore* store() const { return m_store.get(); }
    // Created right after the store, over it (or none).
    FingerprintIndex& fingerprints() const { return *m_fingerprints; }
    ActivationManager& activation() const { return *m_activation; }
    FolderLibrary& folderLibrary() const { return *m_folderLibrary; }
    // The host bridge and what it is built on, one of each for the process.
    Workspace& workspace() const { return *m_workspace; }
    HostApps& hostApps() const { return *m_hostApps; }
    AppleEventRunner& appleEvents() const { return *m_appleEvents; }
    HostBridge& hostBridge() const { return *m_hostBridge; }
    // The services the state's parts share.
    Scheduler& scheduler() const { return *m_scheduler; }
    Settings& settings() const { return *m_settings; }
    QThreadPool* userInitiatedPool() const { return m_userInitiatedPool; }
    QThreadPool* utilityPool() const { return m_utilityPool; }
    const std::shared_ptr<HttpClient>& httpClient() const { return m_httpClient; }
    // The store for a user's edit; without one (it could not be opened) the edit is said not to be saved.
    FontIndexStore* writableStore();

    // The state's parts.
    Notices& notices() const { return *m_notices; }
    HostActions& hostActions() const { return *m_hostActions; }
    GoogleFontsState& google() const { return *m_google; }
    AdobeFontsState& adobe() const { return *m_adobe; }
    UserLists& userLists() const { return *m_userLists; }
    Browsing& browsing() const { return *m_browsing; }

    // The start-up load, run each time the main window comes on screen: the user lists (one that cannot
    // be read is said in a notice, the others are read all the same), the stored records shown at once,
    // the saved activations and the watched folders, then whether the stored records are current: the
    // stamp of what the system offers saved with them says so while it is unchanged and no record's file
    // was rewritten in place; else the system's listing is compared with them file by file ("Vérification
    // de la bibliothèque…" over a library shown), and a new stamp saved when it confirms them. Otherwise a
    // rebuild, which takes over the stored records of unchanged files, replaces them and is saved.
    // A call while a load runs returns at once; without a store it does nothing.
    QCoro::Task<> load();
    // Empties the stored records, then loads again (which therefore rebuilds).
    QCoro::Task<> rebuildIndex();
    // The families of records and their folded search texts as a save keeps them beside the records, so
    // that the next start shows them without grouping, sorting and folding every face again.
    static void groupForStore(const QList<FontRecord>& records, FontIndexStore::RecordSources& sources);

    // The Adobe Fonts id of a face in Creative Cloud's font cache: the text after
    // "/CoreSync/plugins/livetype/.r/." up to the next "."; nothing elsewhere or when that text is empty.
    static std::optional<QString> adobeFontsID(const QString& filePath);
    // The folder that holds the installed Google Fonts families, one folder each.
    static QString googleFontsInstallRoot();

    // Library data.
    const QList<FontRecord>& allRecords() const { return m_allRecords; }
    // The records grouped into families, sorted by name.
    const QList<FontFamily>& families() const { return m_families; }
    const QSet<QString>& adobeIndexedIDs() const { return m_adobeIndexedIDs; }

    // Indexing progress and the start-up error.
    bool isIndexing() const { return m_isIndexing; }
    // Within a load, the part that builds the index (nothing stored, or the stored index is out of date)
    // and saves it; reading a stored index is not building.
    bool isBuildingIndex() const { return m_isBuildingIndex; }
    double indexProgress() const { return m_indexProgress; }
    const QString& indexMessage() const { return m_indexMessage; }
    // Whether a load is checking the library it already shows against the disk (indexMessage says so
    // then); changes with indexMessageChanged.
    bool isCheckingLibrary() const { return m_checksShownIndex; }
    // Whether families and allRecords are the library's: not while the session's first load has
    // installed nothing yet, when their counts would be a zero that no library gave. Changes with
    // isIndexingChanged or familiesChanged.
    bool isLibraryKnown() const { return m_hasInstalled || !m_isIndexing; }
    const std::optional<QString>& loadError() const { return m_loadError; }
    void setLoadError(const std::optional<QString>& error);

    // ---- Activation, folder actions, stepping, re-sync ----

    // Activates or deactivates, for every application, the faces of the families that lie in watched
    // folders; the system's own fonts are never touched. A failed activation is reported as an error
    // notice; a failed deactivation is not reported. Nothing to do: no change, no notice.
    QCoro::Task<> setActive(QList<FontFamily> families, bool active);

    // The watched-folder commands. They return at once; the returned task is there for callers that
    // want to wait, nothing needs to hold it. The folders come from the folder chooser of the interface.
    // Adds each folder in turn with a notice per folder (its file count, or why it was refused), then
    // brings the records in step with the fonts now registered, once.
    QCoro::Task<> addWatchedFolder(QStringList paths);
    // Leaves the folder's sidebar selection at once, then removes the folder and re-syncs the records.
    QCoro::Task<> removeWatchedFolder(QString id);
    QCoro::Task<> setAutoActivate(QString id, bool on);
    // Activates or deactivates every font file of the folder; silent, the views follow the active set.
    QCoro::Task<> setFolderActive(QString id, bool active);
    // Distinct families with a face inside the folder; 0 for an id that names no watched folder.
    qint64 familyCount(const QString& folderId) const;

    // Brings the records in step with the fonts registered now, without a rebuild: faces no longer
    // available (or whose file is gone) leave, new or moved faces are read and appended, and a changed
    // list is installed and saved. Skipped while the index is being built or without a store; never fails.
    QCoro::Task<> refreshRegisteredFonts();

    // Hands a file or folder to the file manager, a web page (http or https) to the browser. When no
    // program takes it, an error notice says what could not be shown.
    void revealInFileManager(const QString& path);
    void openWebPage(const QUrl& url);

    // ---- Library half, public (counts and lookups) ----

    // A family's activation as the pill shows it, from the faces that lie in watched folders.
    enum class ActivationState { system, active, inactive, partial };
    Q_ENUM(ActivationState)

    using LanguageCounts = QHash<QString, qint64>; // coverage row id → families covering it

    // Counts and lookups, cached per family list.
    LibraryCounts counts() const;
    LanguageCounts languageCounts() const;
    std::optional<FontRecord> record(const QString& postScriptName) const;
    // The library's family of that name (canonically equivalent names are one family).
    std::optional<FontFamily> familyNamed(const QString& name) const;
    // The selected face, else the representative face of the selected family.
    std::optional<FontRecord> activeRecord() const;
    ActivationState activationState(const FontFamily& family) const;
    // The files of the family's faces that lie in a watched folder, in face order.
    QStringList managedPaths(const FontFamily& family) const;

    // For the state's other parts.
    // What the search and the character filter read of the installed records.
    const SearchIndex& searchIndex() const { return m_searchIndex; }
    FaceCharacterSets& characterSets() const { return *m_characterSets; }
    // The face FontFamily::representative() picks, without copying it; the pipeline asks for it per
    // family on every change.
    static const FontRecord& representativeFace(const FontFamily& family);
    // The position after `after` moved by `by`, wrapping around; no position starts just before the first
    // (forwards) or just after the last (backwards). `count` is never 0.
    static qsizetype index(std::optional<qsizetype> after, int by, qsizetype count);
    // Removes the text when present, else appends it while the list holds fewer than four; true on a change.
    static bool toggle(QStringList& list, const QString& text);

signals:
    void allRecordsChanged();
    void familiesChanged();
    void adobeIndexedIDsChanged();
    void isIndexingChanged();
    void isBuildingIndexChanged();
    void indexProgressChanged();
    void indexMessageChanged();
    void loadErrorChanged();

private:
    // ---- Library half, private: what loading calls (AppState.cpp, AppStateLoading.cpp). ----
    // Drops the visible-family, counts and language-counts caches when the records are replaced.
    void dropRecordCaches();
    // Start-up: the activation step of a library move or restore that stopped before it.
    QCoro::Task<> finishInterruptedMove();
    // Tests install records through it.
    friend struct AppStateLibraryTestAccess;

    // Library half's data.
    mutable std::optional<std::pair<qint64, LibraryCounts>> m_countsCache;
    mutable std::optional<std::pair<qint64, LanguageCounts>> m_languageCountsCache;
    // PostScript name (NFC) → index of its first record, per record list.
    mutable std::optional<QHash<QString, qsizetype>> m_recordIndex;
    SearchIndex m_searchIndex;
    std::shared_ptr<FaceCharacterSets> m_characterSets = std::make_shared<FaceCharacterSets>();

    // Stores the value; tells observers only when it differs from the stored one.
    template <typename T> bool assign(T& member, const T& value, void (AppState::*changed)())
    {
        return ObservedValue::assign(this, member, value, changed);
    }

    void setAllRecords(const QList<FontRecord>& records);
    void setFamilies(const QList<FontFamily>& families);
    void setAdobeIndexedIDs(const QSet<QString>& ids);
    void setIsIndexing(bool indexing);
    void setIsBuildingIndex(bool building);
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
    // The notice of an index found damaged, once the window is there to show it.
    void noteDamagedIndex(const QString& damagedCopy);
    // The error shown in place of the library when the store cannot serve.
    void setStoreError(const FontIndexStore::StoreError& error);
    // The end of every load that found or made records: message, fingerprints, flags, startup notice.
    void finishLoad();
    // Installs a new record list as the library: families, lookups, Adobe ids, search index, progress 1.
    void apply(QList<FontRecord> records);
    void install(Installation installation);
    // maxWorkers: FingerprintIndex::build's; 0 for all the index's threads.
    void startFingerprintsInBackground(int maxWorkers = 0);
    void showBuildProgress(qint64 done, qint64 total);
    // Starts the index build over the listed descriptors on the user-initiated pool, its progress
    // reports queued to the main thread; records of an earlier build stand for unchanged files.
    QFuture<FontIndexer::BuildResult> startRebuild(QList<FontDescriptor> descriptors, QList<FontRecord> reusable);

    Scheduler* m_scheduler;
    std::unique_ptr<Settings> m_ownedSettings;
    Settings* m_settings;
    QThreadPool* m_userInitiatedPool;
    QThreadPool* m_utilityPool;
    std::unique_ptr<FontRegistry> m_ownedUserRegistry;
    std::unique_ptr<FontRegistry> m_ownedProcessRegistry;
    // Shared with the downloads in flight, which keep it alive until they end.
    std::shared_ptr<HttpClient> m_httpClient;
    // The state's parts that use no owned service, so they outlive them all.
    std::unique_ptr<Notices> m_notices;
    // Holds the preview fonts and the identify index, which use none of the services below either.
    std::unique_ptr<GoogleFontsState> m_google;

    // Owned services (declared after the registries they use, so they go first). The store is shared
    // with the background tasks that read and save it, which may outlive the state.
    std::shared_ptr<FontIndexStore> m_store;
    std::unique_ptr<FingerprintIndex> m_fingerprints;
    std::unique_ptr<ActivationManager> m_activation;
    std::unique_ptr<FolderLibrary> m_folderLibrary;
    // The host bridge, declared after what it is built on.
    std::unique_ptr<Workspace> m_ownedWorkspace;
    Workspace* m_workspace;
    std::unique_ptr<HostScriptRunner> m_ownedHostScriptRunner;
    std::unique_ptr<DesktopOpener> m_ownedDesktop;
    DesktopOpener* m_desktop = nullptr;
    std::unique_ptr<HostApps> m_hostApps;
    std::unique_ptr<AppleEventRunner> m_appleEvents;
    std::unique_ptr<HostBridge> m_hostBridge;
    // Its missing-font watcher uses the host bridge and its queue, so it goes before them.
    std::unique_ptr<HostActions> m_hostActions;
    std::unique_ptr<AdobeFontsState> m_adobe;
    // The state's parts, which reach the services through the state: they go before them.
    std::unique_ptr<UserLists> m_userLists;
    std::unique_ptr<Browsing> m_browsing;
    // Rebuild progress reports are queued to the main thread; those arriving after the build ended
    // are dropped so they cannot overwrite the later steps' message.
    bool m_acceptingProgress = false;
    // A load checks the index it already shows against the disk: the check's message stands for its
    // build's, which would describe as a full analysis what mostly takes records over.
    bool m_checksShownIndex = false;
    bool m_hasInstalled = false; // records were installed at least once

    // Stored state, in the designed declaration order.
    QList<FontRecord> m_allRecords;
    QList<FontFamily> m_families;
    bool m_isIndexing = false;
    bool m_isBuildingIndex = false;
    double m_indexProgress = 0;
    QString m_indexMessage;
    std::optional<QString> m_loadError;
    // What the last load said of the user lists it could not read, taken back by a load that reads them.
    std::optional<Notices::Notice> m_listsNotice;
    QHash<QString, FontFamily> m_familyByName; // keyed by the family's name (NFC)
    QSet<QString> m_adobeIndexedIDs;
    // ---- Activation, folder actions, stepping, re-sync ----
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

    Scheduler::TimerId m_registryRefreshTask = 0; // the pending debounced re-sync; 0 for none
    bool m_startedRegistryWatch = false;
    bool m_registryWatchAsked = false;
    bool m_checkedStorePages = false; // by the first load
};
