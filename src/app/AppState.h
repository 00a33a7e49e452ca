#pragma once

#include "adobe/AdobeFontsLibrary.h"
#include "app/ObservedValue.h"
#include "app/Filters.h"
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
class LibraryState;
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

    Q_PROPERTY(std::optional<HostBridge::ApplyResult> applyFeedback READ applyFeedback WRITE setApplyFeedback NOTIFY
            applyFeedbackChanged)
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
    Q_PROPERTY(bool shuffleActive READ shuffleActive NOTIFY shuffleActiveChanged)
    Q_PROPERTY(std::optional<HostApp> shuffleTarget READ shuffleTarget NOTIFY shuffleTargetChanged)
    Q_PROPERTY(std::optional<AppState::Notice> notice READ notice WRITE setNotice NOTIFY noticeChanged)
    Q_PROPERTY(std::optional<QString> scrollTarget READ scrollTarget WRITE setScrollTarget NOTIFY scrollTargetChanged)
    Q_PROPERTY(std::optional<AppState::KeyboardFocus> keyboardFocus READ keyboardFocus NOTIFY keyboardFocusChanged)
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

    // A transient message for the main window's toast; an error stays longer.
    struct Notice {
        QString text; // already localised
        bool isError = false;
        bool operator==(const Notice& other) const
        {
            return isError == other.isError && Text::canonicallyEqual(text, other.text);
        }
    };

    // A user collection as the sidebar lists it. Deliberately without equality: every assignment of
    // `collections` notifies.
    struct Collection {
        QString id;
        QString name;
    };

    using CollectionMembers = QHash<QString, QSet<QString>>; // collection id (NFC) → family names
    using TagMap = QHash<QString, QSet<QString>>; // family name → tags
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
    LibraryState& library() const { return *m_library; }

    // What the state is built over, for its parts.
    Scheduler& scheduler() const { return *m_scheduler; }
    Settings& settings() const { return *m_settings; }
    QThreadPool* userInitiatedPool() const { return m_userInitiatedPool; }
    QThreadPool* utilityPool() const { return m_utilityPool; }
    const std::shared_ptr<HttpClient>& httpClient() const { return m_httpClient; }
    // The store as the background tasks that read and save it hold it; null as store() is.
    const std::shared_ptr<FontIndexStore>& sharedStore() const { return m_store; }

    // The folder that holds the installed Google Fonts families, one folder each.
    static QString googleFontsInstallRoot();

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

    // ---- Stepping, comparison and reveal ----

    // The main window's up (−1) and down (+1) arrows: moves the selection and the keyboard focus one
    // family along the list the sidebar shows, wrapping around at both ends.
    void step(int delta);

    // Comparison sets (at most four entries each; a fifth is refused silently) and reveal.
    void toggleComparison(QString postScriptName);
    void toggleGoogleCompare(QString family);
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
    // visible families, filter pipeline) ----

    struct TagCount {
        QString name;
        qint64 count = 0; // families carrying the tag
        bool operator==(const TagCount& other) const = default;
    };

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
    // One readable line for a filter set ("Aucun critère" when nothing is set).
    static QString summary(const Filters& filters);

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

    // For the state's other parts.
    // Reads every user list that reads; the first error of those that do not.
    std::optional<FontIndexStore::StoreError> readUserLists();
    // Drops the visible-family and Adobe caches when the records are replaced.
    void dropRecordCaches();
    // The notice of an index found damaged, once the window is there to show it.
    void noteDamagedIndex(const QString& damagedCopy);
    void postStartupNotice();
    // Names, in an error notice, a file found in the user's font folders that is not a regular file (left
    // out of fontconfig's reading); said again only when what was found changes.
    void noticeNonRegularFontFiles();
    void startMissingFontsWatcher();
    // Selects `all` when the selection is of that kind with that key.
    void leaveSelection(SidebarSelection::Kind kind, const QString& key);
    // The face FontFamily::representative() picks, without copying it; the pipeline asks for it per
    // family on every change.
    static const FontRecord& representativeFace(const FontFamily& family);

signals:
    void applyFeedbackChanged();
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
    void shuffleActiveChanged();
    void shuffleTargetChanged();
    void noticeChanged();
    void scrollTargetChanged();
    void keyboardFocusChanged();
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
    // ---- Library half, private: what loading calls (AppStateTags.cpp, AppStateSearch.cpp). ----
    // A read that fails keeps what is shown and answers the store's error.
    std::optional<FontIndexStore::StoreError> reloadTags();
    std::optional<FontIndexStore::StoreError> reloadSmartCollections();
    // Tests install records and read the revision counters through it.
    friend struct AppStateLibraryTestAccess;

    // Library half's data.
    mutable std::optional<std::pair<FilterSignature, QList<FontFamily>>> m_visibleCache;
    // How many times the filter pass ran; tests hold the views to one pass per change through it.
    mutable qint64 m_visibleComputations = 0;
    // Family names that take part in a duplicate, per record list.
    mutable std::optional<QSet<QString>> m_duplicateNames;

    void dropVisibleCache() { m_visibleCache.reset(); }
    std::optional<FontIndexStore::StoreError> refreshCollections();
    std::optional<FontIndexStore::StoreError> refreshRecents();
    // Shows a failed write's error in the notice; true when there was one. Every user-list edit writes the
    // store first and changes the state only after the write succeeded.
    bool reportFailedWrite(const std::optional<FontIndexStore::StoreError>& error);
    // The store for a user's edit; without one (it could not be opened) the edit is said not to be saved.
    FontIndexStore* writableStore();
    // Start-up may find several things to tell: they are shown together once the library is on screen.
    void addStartupNotice(const QString& text);
    static QString keptAsideText(const DataFile::KeptAside& kept);
    const QSet<QString>& duplicateNames() const;
    QList<FontFamily> sidebarStage(const QList<FontFamily>& base, bool& ended) const;
    QList<FontFamily> requiredCharactersPass(const QList<FontFamily>& families, const QString& required) const;

    // Stores the value; tells observers only when it differs from the stored one.
    template <typename T> bool assign(T& member, const T& value, void (AppState::*changed)())
    {
        return ObservedValue::assign(this, member, value, changed);
    }

    void setKeyboardFocus(const std::optional<KeyboardFocus>& focus);
    void setFavorites(const QSet<QString>& favorites);
    // Notifies at every assignment: collections have no equality.
    void setCollections(const QList<Collection>& collections);
    void setCollectionCache(const CollectionMembers& members);
    void setRecents(const QStringList& recents);
    void setTagsByFamily(const TagMap& tags);
    void setSmartCollections(const QList<SmartCollection>& collections);
    void setShuffleActive(bool active);
    void setShuffleTarget(const std::optional<HostApp>& target);
    void setGoogleCatalog(const QList<GoogleFontFamily>& catalog);
    void setGoogleCatalogLoading(bool loading);
    void setGoogleCatalogError(const std::optional<QString>& error);
    void setGoogleInstalledFamilies(const QSet<QString>& families);
    // The installed set from the installed folders and the catalogue.
    void nameGoogleInstalledFamilies();

    void scheduleNoticeDismiss();
    void scheduleFeedbackDismiss();
    // Runs the setter of a sidebar selection or view mode, telling effective-mode observers on a change.
    template <typename Change> void keepingEffectiveViewMode(Change change);
    // Removes the text when present, else appends it while the list holds fewer than four; true on a change.
    static bool toggle(QStringList& list, const QString& text);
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
    // The state's parts use the services above, so they go first.
    std::unique_ptr<LibraryState> m_library;
    std::optional<HostBridge::ApplyResult> m_applyFeedback;
    Scheduler::TimerId m_feedbackTask = 0; // the pending feedback dismissal; 0 for none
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
    bool m_shuffleActive = false;
    std::optional<HostApp> m_shuffleTarget;
    std::optional<Notice> m_notice;
    // What opening found (a damaged index set aside), posted when the first load ends.
    std::optional<Notice> m_startupNotice;
    Scheduler::TimerId m_noticeTask = 0; // the pending notice dismissal; 0 for none
    QStringList m_noticedNonRegularFiles;
    std::optional<QString> m_scrollTarget;
    std::optional<KeyboardFocus> m_keyboardFocus;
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
    // ---- Stepping and hosts ----
    void stepLibrary(int delta);
    void stepGoogle(int delta);
    // With shuffle on, applies the face to the best running host (else to the last shuffle host) and
    // shows the result; the panes' stepping calls it for every family they reach.
    void applyShuffled(FontRecord face);
    // Installs the pre-apply hook and starts following the hosts brought to the front.
    void connectHostBridge();
    // The position after `after` moved by `by`, wrapping around; no position starts just before the first
    // (forwards) or just after the last (backwards). `count` is never 0.
    static qsizetype index(std::optional<qsizetype> after, int by, qsizetype count);

    // ---- Adobe Fonts ----
    friend struct AppStateAdobeTestAccess;
    void setAdobeLibrary(const AdobeFontsLibrary::State& state);
    void stepAdobe(int delta);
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
