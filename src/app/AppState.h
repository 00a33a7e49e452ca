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
class Workspace;

// The one observable object through which every view reaches the library and the services around it.
// Confined to the main thread: background work hands its results back here before any property changes.
//
// Observation: each observed property has a NOTIFY signal that fires only when an assignment changes
// the value (texts by canonical equivalence); an equal assignment is stored silently. `collections` has
// no equality and notifies at every assignment. Editing an observed container in place emits its signal
// once per edit. Caches, counters and task handles that no view reads are plain members.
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
    Q_PROPERTY(Filters filters READ filters WRITE setFilters NOTIFY filtersChanged)
    Q_PROPERTY(SidebarSelection sidebarSelection READ sidebarSelection WRITE setSidebarSelection NOTIFY
            sidebarSelectionChanged)
    Q_PROPERTY(
        std::optional<QString> selectedFamily READ selectedFamily WRITE setSelectedFamily NOTIFY selectedFamilyChanged)
    Q_PROPERTY(std::optional<QString> selectedFace READ selectedFace WRITE setSelectedFace NOTIFY selectedFaceChanged)
    Q_PROPERTY(QStringList comparisonSet READ comparisonSet WRITE setComparisonSet NOTIFY comparisonSetChanged)
    Q_PROPERTY(QString previewText READ previewText WRITE setPreviewText NOTIFY previewTextChanged)
    Q_PROPERTY(double previewSize READ previewSize WRITE setPreviewSize NOTIFY previewSizeChanged)
    Q_PROPERTY(AppState::ViewMode viewMode READ viewMode WRITE setViewMode NOTIFY viewModeChanged)
    Q_PROPERTY(AppState::ViewMode effectiveViewMode READ effectiveViewMode NOTIFY effectiveViewModeChanged)
    Q_PROPERTY(QSet<QString> favorites READ favorites NOTIFY favoritesChanged)
    Q_PROPERTY(QList<AppState::Collection> collections READ collections NOTIFY collectionsChanged)
    Q_PROPERTY(AppState::CollectionMembers collectionCache READ collectionCache NOTIFY collectionCacheChanged)
    Q_PROPERTY(QStringList recents READ recents NOTIFY recentsChanged)
    Q_PROPERTY(AppState::TagMap tagsByFamily READ tagsByFamily NOTIFY tagsByFamilyChanged)
    Q_PROPERTY(QList<SmartCollection> smartCollections READ smartCollections NOTIFY smartCollectionsChanged)
    Q_PROPERTY(bool showIdentify READ showIdentify WRITE setShowIdentify NOTIFY showIdentifyChanged)
    Q_PROPERTY(std::optional<QImage> pendingIdentifyImage READ pendingIdentifyImage WRITE setPendingIdentifyImage NOTIFY
            pendingIdentifyImageChanged)
    Q_PROPERTY(std::optional<QStringList> tagPromptFamilies READ tagPromptFamilies WRITE setTagPromptFamilies NOTIFY
            tagPromptFamiliesChanged)
    Q_PROPERTY(
        bool smartPromptVisible READ smartPromptVisible WRITE setSmartPromptVisible NOTIFY smartPromptVisibleChanged)
    Q_PROPERTY(std::optional<QString> scrollTarget READ scrollTarget WRITE setScrollTarget NOTIFY scrollTargetChanged)
    Q_PROPERTY(std::optional<AppState::KeyboardFocus> keyboardFocus READ keyboardFocus NOTIFY keyboardFocusChanged)

public:
    // The browser's view mode, in case order.
    enum class ViewMode { grid, list, waterfall, compare };
    Q_ENUM(ViewMode)

    static QList<ViewMode> allViewModes();
    static QString rawValue(ViewMode mode);
    // Exactly one of the raw texts (case and accents count); nothing otherwise.
    static std::optional<ViewMode> viewModeFromRawValue(const QString& rawValue);
    static QString label(ViewMode mode);
    static QString helpText(ViewMode mode);

    // The keyboard stepping position; the step is raised at every move, so focusing the same family
    // again is still a new value.
    struct KeyboardFocus {
        QString family;
        qint64 step = 0;
        bool operator==(const KeyboardFocus& other) const
        {
            return step == other.step && Text::canonicallyEqual(family, other.family);
        }
    };

    // The sidebar's family counts.
    struct LibraryCounts {
        std::map<FontClass, qint64> byClass;
        qint64 variable = 0;
        qint64 color = 0;
        bool operator==(const LibraryCounts& other) const = default;
    };

    // A user collection as the sidebar lists it. Deliberately without equality: every assignment of
    // `collections` notifies.
    struct Collection {
        QString id;
        QString name;
    };

    using CollectionMembers = QHash<QString, QSet<QString>>; // collection id (NFC) → family names
    using TagMap = QHash<QString, QSet<QString>>; // family name → tags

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

    // For the state's other parts.
    void setKeyboardFocus(const std::optional<KeyboardFocus>& focus);
    // Removes the text when present, else appends it while the list holds fewer than four; true on a change.
    static bool toggle(QStringList& list, const QString& text);
    // The position after `after` moved by `by`, wrapping around; no position starts just before the first
    // (forwards) or just after the last (backwards). `count` is never 0.
    static qsizetype index(std::optional<qsizetype> after, int by, qsizetype count);

    // The state's parts.
    Notices& notices() const { return *m_notices; }
    HostActions& hostActions() const { return *m_hostActions; }
    GoogleFontsState& google() const { return *m_google; }
    AdobeFontsState& adobe() const { return *m_adobe; }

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

    // Filters, selection and display.
    const Filters& filters() const { return m_filters; }
    void setFilters(const Filters& filters);
    const SidebarSelection& sidebarSelection() const { return m_sidebarSelection; }
    void setSidebarSelection(const SidebarSelection& selection);
    const std::optional<QString>& selectedFamily() const { return m_selectedFamily; }
    void setSelectedFamily(const std::optional<QString>& family);
    const std::optional<QString>& selectedFace() const { return m_selectedFace; }
    void setSelectedFace(const std::optional<QString>& postScriptName);
    const QStringList& comparisonSet() const { return m_comparisonSet; }
    void setComparisonSet(const QStringList& postScriptNames);
    const QString& previewText() const { return m_previewText; }
    // Written to the user defaults at every assignment, changed or not.
    void setPreviewText(const QString& text);
    // The size slider's range. A stored or assigned size outside it is brought to its nearest end (a
    // size that is not a number leaves the size as it is): samples, rows and cards grow with the size.
    static constexpr double kMinimumPreviewSize = 12;
    static constexpr double kMaximumPreviewSize = 110;
    static double boundedPreviewSize(double points, double otherwise);
    double previewSize() const { return m_previewSize; }
    // Written to the user defaults at every assignment, changed or not.
    void setPreviewSize(double points);
    ViewMode viewMode() const { return m_viewMode; }
    void setViewMode(ViewMode mode);
    // The mode the panes actually show: the duplicates view offers no mode and shows the grid, while
    // `viewMode` itself stays as chosen.
    ViewMode effectiveViewMode() const;
    const std::optional<QString>& scrollTarget() const { return m_scrollTarget; }
    void setScrollTarget(const std::optional<QString>& family);
    const std::optional<KeyboardFocus>& keyboardFocus() const { return m_keyboardFocus; }

    // User lists, as last read from the index store.
    const QSet<QString>& favorites() const { return m_favorites; }
    // Membership by canonical equivalence: the lists keep names as they were given, in any form.
    bool isFavorite(const QString& family) const { return m_favoriteKeys.contains(Text::nfc(family)); }
    bool isCompared(const QString& postScriptName) const;
    const QList<Collection>& collections() const { return m_collections; }
    const CollectionMembers& collectionCache() const { return m_collectionCache; }
    const QStringList& recents() const { return m_recents; }
    const TagMap& tagsByFamily() const { return m_tagsByFamily; }
    const QList<SmartCollection>& smartCollections() const { return m_smartCollections; }

    // Prompts and sheets.
    bool showIdentify() const { return m_showIdentify; }
    void setShowIdentify(bool show);
    const std::optional<QImage>& pendingIdentifyImage() const { return m_pendingIdentifyImage; }
    // Compared by identity (the image's cache key), not by pixels.
    void setPendingIdentifyImage(const std::optional<QImage>& image);
    const std::optional<QStringList>& tagPromptFamilies() const { return m_tagPromptFamilies; }
    void setTagPromptFamilies(const std::optional<QStringList>& families);
    bool smartPromptVisible() const { return m_smartPromptVisible; }
    void setSmartPromptVisible(bool visible);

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

    // The main window's up (−1) and down (+1) arrows: moves the selection and the keyboard focus one
    // family along the list the sidebar shows, wrapping around at both ends.
    void step(int delta);

    // Brings the records in step with the fonts registered now, without a rebuild: faces no longer
    // available (or whose file is gone) leave, new or moved faces are read and appended, and a changed
    // list is installed and saved. Skipped while the index is being built or without a store; never fails.
    QCoro::Task<> refreshRegisteredFonts();

    // Comparison sets (at most four entries each; a fifth is refused silently) and reveal.
    void toggleComparison(QString postScriptName);
    // Shows the face's family in the whole library, on that face: filters back to their defaults, the
    // whole library selected, the browser asked to scroll to the family.
    void reveal(FontRecord face);
    // Likewise, on the family's representative face.
    void reveal(FontFamily family);

    // Hands a file or folder to the file manager, a web page (http or https) to the browser. When no
    // program takes it, an error notice says what could not be shown.
    void revealInFileManager(const QString& path);
    void openWebPage(const QUrl& url);

    // ---- Library half, public (favourites, recents, collections, tags, smart collections, search,
    // visible families, filter pipeline, counts and lookups) ----

    // A family's activation as the pill shows it, from the faces that lie in watched folders.
    enum class ActivationState { system, active, inactive, partial };
    Q_ENUM(ActivationState)

    struct TagCount {
        QString name;
        qint64 count = 0; // families carrying the tag
        bool operator==(const TagCount& other) const = default;
    };

    using LanguageCounts = QHash<QString, qint64>; // coverage row id → families covering it

    // Everything the visible families are computed from. Sets and lists stand in by their sizes and the
    // user lists by revision counters, so comparing two keys costs next to nothing; the operations that
    // change membership without changing a size drop the cached result themselves.
    struct FilterSignature {
        Filters filters;
        SidebarSelection selection;
        qint64 familyCount = 0;
        qint64 favoritesCount = 0;
        qint64 recentsCount = 0;
        qint64 collectionsRevision = 0;
        qint64 tagsRevision = 0;
        qint64 smartRevision = 0;
        qint64 folderRevision = 0;
        bool operator==(const FilterSignature& other) const = default;
    };

    // Favourites and recents. The recent list keeps the 40 most recent families.
    static constexpr int kRecentsLimit = 40;
    void toggleFavorite(QString family);
    // Called after a successful apply; re-reads the recent list from the store.
    void noteUsed(QString family);

    // Collections. Names are stored as given (the sidebar trims them); two collections may share a name.
    void createCollection(QString name);
    void deleteCollection(QString id);
    void renameCollection(QString id, QString name);
    void addToCollection(QString id, QStringList families);
    // The file of every face of the member families, in record order; a collection file appears once
    // per face it holds.
    QStringList collectionFontPaths(const QString& id) const;

    // Tags. A written tag is trimmed and composed (NFC), each pair of spaces becomes one (one pass) and it
    // keeps at most 40 characters; a tag that trims to nothing changes nothing.
    static QString normalizedTag(const QString& tag);
    // Sorted by name in the localized standard order.
    QList<TagCount> allTags() const;
    QStringList tags(const QString& family) const;
    void setTag(QString tag, QStringList families, bool add);
    // Renaming onto an existing tag merges the two. The sidebar selection and the tag filter follow.
    void renameTag(QString oldTag, QString newTag);
    void deleteTag(QString tag);

    // Smart collections.
    void saveCurrentFiltersAsSmartCollection(QString name);
    // Stores the current filters as the collection's own; true only when they were written. A stale id,
    // no store or a refused write change nothing, answer false and say so in the notice.
    bool updateSmartCollection(QString id);
    void renameSmartCollection(QString id, QString name);
    void deleteSmartCollection(QString id);

    // The families the browser shows for the sidebar selection, search text and filters, computed once
    // per change of the filter signature.
    QList<FontFamily> visibleFamilies() const;
    QList<FontFamily> computeVisibleFamilies() const;
    FilterSignature filterSignature() const;
    // Families holding two faces with one PostScript name, or two faces with the same style and file size.
    QList<FontFamily> duplicateFamilies() const;
    // Narrows the families by one filter set, pass by pass; whole-family passes first, then the passes
    // that keep only some faces, then the character test on what is left. Input order is kept.
    QList<FontFamily> apply(const Filters& filters, const QList<FontFamily>& families, bool includingSearch) const;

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

signals:
    void allRecordsChanged();
    void familiesChanged();
    void adobeIndexedIDsChanged();
    void isIndexingChanged();
    void isBuildingIndexChanged();
    void indexProgressChanged();
    void indexMessageChanged();
    void loadErrorChanged();
    void filtersChanged();
    void sidebarSelectionChanged();
    void selectedFamilyChanged();
    void selectedFaceChanged();
    void comparisonSetChanged();
    void previewTextChanged();
    void previewSizeChanged();
    void viewModeChanged();
    void effectiveViewModeChanged();
    void favoritesChanged();
    void collectionsChanged();
    void collectionCacheChanged();
    void recentsChanged();
    void tagsByFamilyChanged();
    void smartCollectionsChanged();
    void showIdentifyChanged();
    void pendingIdentifyImageChanged();
    void tagPromptFamiliesChanged();
    void smartPromptVisibleChanged();
    void scrollTargetChanged();
    void keyboardFocusChanged();

private:
    // ---- Library half, private: what loading calls (AppStateTags.cpp, AppStateSearch.cpp,
    // AppStateLoading.cpp). ----
    // A read that fails keeps what is shown and answers the store's error.
    std::optional<FontIndexStore::StoreError> reloadTags();
    std::optional<FontIndexStore::StoreError> reloadSmartCollections();
    // Drops the visible-family, counts and language-counts caches when the records are replaced.
    void dropRecordCaches();
    // Start-up: the activation step of a library move or restore that stopped before it.
    QCoro::Task<> finishInterruptedMove();
    // Tests install records and read the revision counters through it.
    friend struct AppStateLibraryTestAccess;

    // Library half's data.
    mutable std::optional<std::pair<FilterSignature, QList<FontFamily>>> m_visibleCache;
    // How many times the filter pass ran; tests hold the views to one pass per change through it.
    mutable qint64 m_visibleComputations = 0;
    mutable std::optional<std::pair<qint64, LibraryCounts>> m_countsCache;
    mutable std::optional<std::pair<qint64, LanguageCounts>> m_languageCountsCache;
    // Family names that take part in a duplicate, per record list.
    mutable std::optional<QSet<QString>> m_duplicateNames;
    // PostScript name (NFC) → index of its first record, per record list.
    mutable std::optional<QHash<QString, qsizetype>> m_recordIndex;
    SearchIndex m_searchIndex;
    std::shared_ptr<FaceCharacterSets> m_characterSets = std::make_shared<FaceCharacterSets>();

    void dropVisibleCache() { m_visibleCache.reset(); }
    std::optional<FontIndexStore::StoreError> refreshCollections();
    std::optional<FontIndexStore::StoreError> refreshRecents();
    // Selects `all` when the selection is of that kind with that key.
    void leaveSelection(SidebarSelection::Kind kind, const QString& key);
    const QSet<QString>& duplicateNames() const;
    QList<FontFamily> sidebarStage(const QList<FontFamily>& base, bool& ended) const;
    QList<FontFamily> requiredCharactersPass(const QList<FontFamily>& families, const QString& required) const;
    // The face FontFamily::representative() picks, without copying it; the pipeline asks for it per
    // family on every change.
    static const FontRecord& representativeFace(const FontFamily& family);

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
    void setFavorites(const QSet<QString>& favorites);
    // Notifies at every assignment: collections have no equality.
    void setCollections(const QList<Collection>& collections);
    void setCollectionCache(const CollectionMembers& members);
    void setRecents(const QStringList& recents);
    void setTagsByFamily(const TagMap& tags);
    void setSmartCollections(const QList<SmartCollection>& collections);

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
    // Reads every user list that reads; the first error of those that do not.
    std::optional<FontIndexStore::StoreError> readUserLists();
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

    // Runs the setter of a sidebar selection or view mode, telling effective-mode observers on a change.
    template <typename Change> void keepingEffectiveViewMode(Change change);
    void revealOn(const QString& family, const QString& postScriptName);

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
    Filters m_filters;
    SidebarSelection m_sidebarSelection;
    std::optional<QString> m_selectedFamily;
    std::optional<QString> m_selectedFace;
    QStringList m_comparisonSet;
    QString m_previewText;
    double m_previewSize = 34;
    ViewMode m_viewMode = ViewMode::grid;
    QSet<QString> m_favorites;
    QSet<QString> m_favoriteKeys; // the favourites' NFC forms
    QList<Collection> m_collections;
    CollectionMembers m_collectionCache;
    QStringList m_recents;
    bool m_showIdentify = false;
    std::optional<QImage> m_pendingIdentifyImage;
    std::optional<QStringList> m_tagPromptFamilies;
    bool m_smartPromptVisible = false;
    TagMap m_tagsByFamily;
    QList<SmartCollection> m_smartCollections;
    qint64 m_tagsRevision = 0;
    qint64 m_smartRevision = 0;
    qint64 m_collectionsRevision = 0;
    // What the last load said of the user lists it could not read, taken back by a load that reads them.
    std::optional<Notices::Notice> m_listsNotice;
    QHash<QString, FontFamily> m_familyByName; // keyed by the family's name (NFC)
    QSet<QString> m_adobeIndexedIDs;
    std::optional<QString> m_scrollTarget;
    std::optional<KeyboardFocus> m_keyboardFocus;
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
    void stepLibrary(int delta);

    Scheduler::TimerId m_registryRefreshTask = 0; // the pending debounced re-sync; 0 for none
    bool m_startedRegistryWatch = false;
    bool m_registryWatchAsked = false;
    bool m_checkedStorePages = false; // by the first load
};
