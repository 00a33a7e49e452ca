#pragma once

#include "adobe/AdobeFontsLibrary.h"
#include "app/FaceCharacterSets.h"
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
class AppleEventRunner;
class Browsing;
class DesktopOpener;
class FingerprintIndex;
class FolderLibrary;
class FontIndexStore;
class FontRegistry;
class Cancellation;
class GoogleIdentifyIndex;
class GooglePreviewStore;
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
    Q_PROPERTY(std::optional<HostBridge::ApplyResult> applyFeedback READ applyFeedback WRITE setApplyFeedback NOTIFY
            applyFeedbackChanged)
    Q_PROPERTY(bool shuffleActive READ shuffleActive NOTIFY shuffleActiveChanged)
    Q_PROPERTY(std::optional<HostApp> shuffleTarget READ shuffleTarget NOTIFY shuffleTargetChanged)
    Q_PROPERTY(std::optional<AppState::Notice> notice READ notice WRITE setNotice NOTIFY noticeChanged)
    Q_PROPERTY(QList<GoogleFontFamily> googleCatalog READ googleCatalog NOTIFY googleCatalogChanged)
    Q_PROPERTY(bool googleCatalogLoading READ googleCatalogLoading NOTIFY googleCatalogLoadingChanged)
    Q_PROPERTY(std::optional<QString> googleCatalogError READ googleCatalogError NOTIFY googleCatalogErrorChanged)
    Q_PROPERTY(QSet<QString> googleInstalledFamilies READ googleInstalledFamilies NOTIFY googleInstalledFamiliesChanged)
    Q_PROPERTY(AppState::ProgressMap googleInstallProgress READ googleInstallProgress WRITE setGoogleInstallProgress
            NOTIFY googleInstallProgressChanged)
    Q_PROPERTY(AppState::ErrorMap googleInstallErrors READ googleInstallErrors WRITE setGoogleInstallErrors NOTIFY
            googleInstallErrorsChanged)
    Q_PROPERTY(std::optional<QString> googleSelectedFamily READ googleSelectedFamily WRITE setGoogleSelectedFamily
            NOTIFY googleSelectedFamilyChanged)
    Q_PROPERTY(QStringList googleCompare READ googleCompare WRITE setGoogleCompare NOTIFY googleCompareChanged)
    Q_PROPERTY(std::optional<QString> googleFocusFamily READ googleFocusFamily WRITE setGoogleFocusFamily NOTIFY
            googleFocusFamilyChanged)
    Q_PROPERTY(AdobeFontsLibrary::State adobeLibrary READ adobeLibrary NOTIFY adobeLibraryChanged)

public:
    // The sidebar's family counts.
    struct LibraryCounts {
        std::map<FontClass, qint64> byClass;
        qint64 variable = 0;
        qint64 color = 0;
        bool operator==(const LibraryCounts& other) const = default;
    };

    // A transient message for the main window's toast; an error stays longer.
    struct Notice {
        QString text; // already localised
        bool isError = false;
        bool operator==(const Notice& other) const
        {
            return isError == other.isError && Text::canonicallyEqual(text, other.text);
        }
    };

    using ProgressMap = QHash<QString, double>; // Google family → 0…1
    using ErrorMap = QHash<QString, QString>; // Google family → error text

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

    // The state's parts, created with it and never replaced.
    UserLists& userLists() const { return *m_userLists; }
    Browsing& browsing() const { return *m_browsing; }

    // What the state is built over, for its parts.
    Scheduler& scheduler() const { return *m_scheduler; }
    Settings& settings() const { return *m_settings; }
    QThreadPool* userInitiatedPool() const { return m_userInitiatedPool; }
    QThreadPool* utilityPool() const { return m_utilityPool; }
    const std::shared_ptr<HttpClient>& httpClient() const { return m_httpClient; }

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

    // Notices and apply feedback: a present value replaces the shown one at once and clears itself after
    // its delay, counted from its last posting (4 s, 6 s for an error; 2.2 s for an applied result, 5 s
    // otherwise). Assigning absent hides it at once without cancelling the pending dismissal.
    const std::optional<Notice>& notice() const { return m_notice; }
    void setNotice(std::optional<Notice> notice);
    const std::optional<HostBridge::ApplyResult>& applyFeedback() const { return m_applyFeedback; }
    // Results are compared by their message alone.
    void setApplyFeedback(std::optional<HostBridge::ApplyResult> result);

    // Font shuffle: while it is on, every family that stepping reaches is applied at once to a host.
    bool shuffleActive() const { return m_shuffleActive; }
    const std::optional<HostApp>& shuffleTarget() const { return m_shuffleTarget; }
    // Turns shuffle on with the best running host; without one the apply feedback says which hosts to
    // launch and shuffle stays off. Nothing is applied until the next step.
    void startShuffle();
    // Turns shuffle off and forgets the host; applies already started finish and report.
    void stopShuffle();
    // The global hot key: applies the active record, when there is one, to the host in front.
    void applyCurrentToFrontmost();

    // ---- Host applications ----

    // The host bridge's pre-apply hook: makes sure the family of a face lying in a watched folder is
    // active before it is applied, with a notice when it had to activate it.
    QCoro::Task<HostBridge::Preflight> preflight(FontRecord record, HostApp host);
    // The missing-font watcher's handler: activates the used fonts that the library holds in watched
    // folders and reports the ones it does not know.
    QCoro::Task<> activateMissingFonts(
        QList<MissingFontsWatcher::UsedFont> fonts, QStringList documents, HostApp host);
    // Started by every load; lives as long as the state.
    MissingFontsWatcher& missingFonts() const { return *m_missingFonts; }

    // Google Fonts. Maps and sets are keyed by `GoogleFontFamily::family` (NFC).
    // The catalogue as last read from its cache or downloaded, in the order of the metadata.
    const QList<GoogleFontFamily>& googleCatalog() const { return m_googleCatalog; }
    bool googleCatalogLoading() const { return m_googleCatalogLoading; }
    const std::optional<QString>& googleCatalogError() const { return m_googleCatalogError; }
    const QSet<QString>& googleInstalledFamilies() const { return m_googleInstalledFamilies; }
    const ProgressMap& googleInstallProgress() const { return m_googleInstallProgress; }
    void setGoogleInstallProgress(const ProgressMap& progress);
    const ErrorMap& googleInstallErrors() const { return m_googleInstallErrors; }
    void setGoogleInstallErrors(const ErrorMap& errors);
    const std::optional<QString>& googleSelectedFamily() const { return m_googleSelectedFamily; }
    void setGoogleSelectedFamily(const std::optional<QString>& family);
    const QStringList& googleCompare() const { return m_googleCompare; }
    void setGoogleCompare(const QStringList& families);
    const std::optional<QString>& googleFocusFamily() const { return m_googleFocusFamily; }
    void setGoogleFocusFamily(const std::optional<QString>& family);
    // The families the Google Fonts pane shows, in display order, for keyboard stepping; not observed.
    const QList<GoogleFontFamily>& googleArrowFamilies() const { return m_googleArrowFamilies; }
    void setGoogleArrowFamilies(const QList<GoogleFontFamily>& families) { m_googleArrowFamilies = families; }
    // The one store of preview fonts of uninstalled Google families, for the life of the state.
    GooglePreviewStore& googlePreviews() const { return *m_googlePreviews; }
    // The one index of Google families prepared for identification, for the life of the state.
    GoogleIdentifyIndex& googleIdentify() const { return *m_googleIdentify; }

    // Fills the catalogue: from the cache file when the catalogue is empty; then, unless the cache is at
    // most seven days old, the call is not forced and a catalogue is at hand, downloads it (one download
    // at a time). A failed download shows its error only when no catalogue is at hand.
    QCoro::Task<> loadGoogleCatalog(bool force);
    // Recomputes the installed set from the install folder: the folders holding a .ttf or .otf file, each
    // under the name of the catalogue families installed there (a "/" of a name is a "-" in its folder's),
    // or under its own name when no family of the catalogue claims it.
    void refreshGoogleInstalled();
    // Starts an install unless one of the family runs: download with progress, activation of the
    // installed files for every application, re-sync, notice. Returns at once; the task is there for
    // callers that want to wait.
    QCoro::Task<> installGoogleFamily(GoogleFontFamily family);
    // Stops the family's install under way, if any, before it replaces anything: a previous install stays
    // as it was, the progress goes, no error is recorded and a notice says so. Too late once the new
    // files are in place (the install then completes).
    void cancelGoogleInstall(const QString& family);
    // Deactivates the family's installed files and moves its folder to the Trash, with a notice.
    QCoro::Task<> removeGoogleFamily(GoogleFontFamily family);

    // Adobe Fonts. The library is what was last read of Creative Cloud's font list: unavailable with
    // "Lecture de la bibliothèque Creative Cloud…" until the first read ends; every assignment notifies.
    const AdobeFontsLibrary::State& adobeLibrary() const { return m_adobeLibrary; }
    // Reads the list again on the utility pool; the previous state stays until the result replaces it.
    // Overlapping reloads are not merged: each assigns its own result when it ends.
    QCoro::Task<> reloadAdobeLibrary();
    // The Creative Cloud font folder that reloads read: the one the user default "adobeFontsFolder"
    // names, else the usual place.
    QString adobeFontFolder() const;
    // Families with at least one font active on this computer; 0 while the library is unavailable.
    qint64 adobeActiveFamilyCount() const;
    // The family's entries, in order, that Creative Cloud installed with a local copy while no indexed
    // face was read from that copy: another installed file with the same PostScript name hides it.
    QList<AdobeFontEntry> adobeShadowedEntries(const AdobeFontFamily& family) const;
    // The file names of the indexed faces outside Creative Cloud's folder whose family and style
    // ("Regular" for none) are those of an entry; plain order, one name per matching face.
    QStringList adobeShadowingFiles(const QList<AdobeFontEntry>& entries) const;
    // The library family of an Adobe family: the one of the same name, else the family of the first
    // indexed face read from the cached copy of one of its active fonts.
    std::optional<FontFamily> glyphoraFamily(const AdobeFontFamily& family) const;
    // The families the Adobe Fonts pane shows, in display order, for keyboard stepping.
    const QList<AdobeFontFamily>& adobeArrowFamilies() const { return m_adobeArrowFamilies; }
    void setAdobeArrowFamilies(QList<AdobeFontFamily> families) { m_adobeArrowFamilies = std::move(families); }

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

    // The Google comparison set (at most four entries; a fifth is refused silently).
    void toggleGoogleCompare(QString family);

    // Hands a file or folder to the file manager, a web page (http or https) to the browser. When no
    // program takes it, an error notice says what could not be shown.
    void revealInFileManager(const QString& path);
    void openWebPage(const QUrl& url);

    // ---- Library half, public (counts and lookups) ----

    // A family's activation as the pill shows it, from the faces that lie in watched folders.
    enum class ActivationState { system, active, inactive, partial };
    Q_ENUM(ActivationState)

    using LanguageCounts = QHash<QString, qint64>; // coverage row id → families covering it

    // One readable line for a filter set ("Aucun critère" when nothing is set).
    static QString summary(const Filters& filters);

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
    // The panes' keyboard stepping, each over the families its pane shows.
    void stepGoogle(int delta);
    void stepAdobe(int delta);
    // With shuffle on, applies the face to the best running host (else to the last shuffle host) and
    // shows the result; the panes' stepping calls it for every family they reach.
    void applyShuffled(FontRecord face);
    // Shows a failed write's error in the notice; true when there was one. Every user-list edit writes the
    // store first and changes the state only after the write succeeded.
    bool reportFailedWrite(const std::optional<FontIndexStore::StoreError>& error);
    // The store for a user's edit; without one (it could not be opened) the edit is said not to be saved.
    FontIndexStore* writableStore();

signals:
    void allRecordsChanged();
    void familiesChanged();
    void adobeIndexedIDsChanged();
    void isIndexingChanged();
    void isBuildingIndexChanged();
    void indexProgressChanged();
    void indexMessageChanged();
    void loadErrorChanged();
    void applyFeedbackChanged();
    void shuffleActiveChanged();
    void shuffleTargetChanged();
    void noticeChanged();
    void googleCatalogChanged();
    void googleCatalogLoadingChanged();
    void googleCatalogErrorChanged();
    void googleInstalledFamiliesChanged();
    void googleInstallProgressChanged();
    void googleInstallErrorsChanged();
    void googleSelectedFamilyChanged();
    void googleCompareChanged();
    void googleFocusFamilyChanged();
    void adobeLibraryChanged();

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

    void postStartupNotice();
    // Names, in an error notice, a file found in the user's font folders that is not a regular file (left
    // out of fontconfig's reading); said again only when what was found changes.
    void noticeNonRegularFontFiles();
    // Start-up may find several things to tell: they are shown together once the library is on screen.
    void addStartupNotice(const QString& text);
    static QString keptAsideText(const DataFile::KeptAside& kept);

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
    void setShuffleActive(bool active);
    void setShuffleTarget(const std::optional<HostApp>& target);
    void setGoogleCatalog(const QList<GoogleFontFamily>& catalog);
    void setGoogleCatalogLoading(bool loading);
    void setGoogleCatalogError(const std::optional<QString>& error);
    void setGoogleInstalledFamilies(const QSet<QString>& families);
    // The installed set from the installed folders and the catalogue.
    void nameGoogleInstalledFamilies();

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

    void scheduleNoticeDismiss();
    void scheduleFeedbackDismiss();

    Scheduler* m_scheduler;
    std::unique_ptr<Settings> m_ownedSettings;
    Settings* m_settings;
    QThreadPool* m_userInitiatedPool;
    QThreadPool* m_utilityPool;
    std::unique_ptr<FontRegistry> m_ownedUserRegistry;
    std::unique_ptr<FontRegistry> m_ownedProcessRegistry;
    // Shared with the downloads in flight, which keep it alive until they end.
    std::shared_ptr<HttpClient> m_httpClient;
    std::unique_ptr<GooglePreviewStore> m_googlePreviews;
    std::unique_ptr<GoogleIdentifyIndex> m_googleIdentify;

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
    // Uses the host bridge and its queue, so it goes before them.
    std::unique_ptr<MissingFontsWatcher> m_missingFonts;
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
    std::optional<HostBridge::ApplyResult> m_applyFeedback;
    Scheduler::TimerId m_feedbackTask = 0; // the pending feedback dismissal; 0 for none
    bool m_shuffleActive = false;
    std::optional<HostApp> m_shuffleTarget;
    std::optional<Notice> m_notice;
    // What opening found (a damaged index set aside), posted when the first load ends.
    std::optional<Notice> m_startupNotice;
    // What the last load said of the user lists it could not read, taken back by a load that reads them.
    std::optional<Notice> m_listsNotice;
    Scheduler::TimerId m_noticeTask = 0; // the pending notice dismissal; 0 for none
    QStringList m_noticedNonRegularFiles;
    QHash<QString, FontFamily> m_familyByName; // keyed by the family's name (NFC)
    QSet<QString> m_adobeIndexedIDs;
    QList<GoogleFontFamily> m_googleCatalog;
    QList<GoogleFontFamily> m_googleArrowFamilies;
    bool m_googleCatalogLoading = false;
    std::optional<QString> m_googleCatalogError;
    QSet<QString> m_googleInstalledFamilies;
    QSet<QString> m_googleInstalledFolders; // names of the install folder's entries holding fonts (NFC)
    ProgressMap m_googleInstallProgress;
    ErrorMap m_googleInstallErrors;
    QHash<QString, std::shared_ptr<Cancellation>> m_googleInstallCancellations; // installs under way
    std::optional<QString> m_googleSelectedFamily;
    QStringList m_googleCompare;
    std::optional<QString> m_googleFocusFamily;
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
    // Installs the pre-apply hook and starts following the hosts brought to the front.
    void connectHostBridge();
    void startMissingFontsWatcher();

    Scheduler::TimerId m_registryRefreshTask = 0; // the pending debounced re-sync; 0 for none
    bool m_startedRegistryWatch = false;
    bool m_registryWatchAsked = false;
    bool m_checkedStorePages = false; // by the first load

    // ---- Adobe Fonts ----
    friend struct AppStateAdobeTestAccess;
    void setAdobeLibrary(const AdobeFontsLibrary::State& state);
    // Per record list: each Creative Cloud id a file path names after "/.r/." (up to the next ".") →
    // the index of the first record whose path names it.
    const QHash<QString, qsizetype>& adobeCachedRecords() const;
    // Per record list: "family|style" (NFC, "Regular" for no style) → the file names of the records
    // outside Creative Cloud's folder, in record order, one per record.
    const QHash<QString, QStringList>& adobeStyleFiles() const;

    AdobeFontsLibrary::State m_adobeLibrary;
    QList<AdobeFontFamily> m_adobeArrowFamilies;
    mutable std::optional<QHash<QString, qsizetype>> m_adobeCachedRecords;
    mutable std::optional<QHash<QString, QStringList>> m_adobeStyleFiles;
};
