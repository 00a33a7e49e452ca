#pragma once

#include "core/FontIndexStore.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class ActivationManager;
class AdobeFontsState;
class AppleEventRunner;
class Browsing;
class DesktopOpener;
class FingerprintIndex;
class FolderLibrary;
class FontRegistry;
class GoogleFontsState;
class HostActions;
class HostApps;
class HostBridge;
class HostScriptRunner;
class HttpClient;
class LibraryState;
class Notices;
class Prompts;
class QThreadPool;
class QUrl;
class Scheduler;
class Settings;
class Stepping;
class UserLists;
class VisibleFamilies;
class Workspace;

// What every view reaches: the services around the library (the index store, activation, the watched
// folders, the host bridge) and the state's parts, which hold what the views observe. It has no observed
// property and no signal of its own: the views follow its parts. Confined to the main thread with its
// parts: background work hands its results back there before any property changes.
//
// The parts form a chain, bottom to top: the notices and the open prompts; the library; the user's
// lists; the host actions; Google Fonts and Adobe Fonts; what the user browses; the visible families.
// Each part is handed the services and the parts below it, never the state, and tells the parts above
// it of a change by a signal they connect to (a test holds the chain). What spans several parts sits
// above them all: the state itself (what a load starts besides the library) and the keyboard stepping.
//
// Observation, in every part: each observed property has a NOTIFY signal that fires only when an
// assignment changes the value (texts by canonical equivalence); an equal assignment is stored silently.
// Editing an observed container in place emits its signal once per edit. Caches, counters and task
// handles that no view reads are plain members.
//
// The parts' operations that change or reload a list take their arguments by value: a caller may well
// hand in an element of the very list the operation replaces.
class AppState : public QObject {
    Q_OBJECT

public:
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

    // Creates the owned services in their start-up order: opens the index store (a failure becomes the
    // library's `loadError` and leaves the state without a store), reads the saved active set, creates the
    // watched folders. Registers nothing with the system: the library's load() does.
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
    // The state's parts, created with it and never replaced.
    Notices& notices() const { return *m_notices; }
    HostActions& hostActions() const { return *m_hostActions; }
    GoogleFontsState& google() const { return *m_google; }
    AdobeFontsState& adobe() const { return *m_adobe; }
    UserLists& userLists() const { return *m_userLists; }
    Browsing& browsing() const { return *m_browsing; }
    VisibleFamilies& visibleFamilies() const { return *m_visibleFamilies; }
    Prompts& prompts() const { return *m_prompts; }
    // The main window's arrows over the pane shown.
    Stepping& stepping() const { return *m_stepping; }
    LibraryState& library() const { return *m_library; }

    // The store as the background tasks that read and save it hold it; null as store() is.
    const std::shared_ptr<FontIndexStore>& sharedStore() const { return m_store; }
    // The folder that holds the installed Google Fonts families, one folder each.
    static QString googleFontsInstallRoot();

    // Hands a file or folder to the file manager, a web page (http or https) to the browser. When no
    // program takes it, an error notice says what could not be shown.
    void revealInFileManager(const QString& path);
    void openWebPage(const QUrl& url);

private:
    // Creates the parts over the services, bottom to top, and connects what a load starts.
    void createParts(const std::shared_ptr<HttpClient>& givenClient);
    // The start-up's work besides the library: when a load starts, the Adobe Fonts library, the installed
    // Google Fonts families and the missing-font watcher; once it shows the stored records, the user lists.
    void followLibraryLoads();
    void readUserLists();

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
    std::unique_ptr<Prompts> m_prompts;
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
    // The parts that use the services above, so they go first; the missing-font watcher of the host
    // actions uses the host bridge and its queue.
    std::unique_ptr<HostActions> m_hostActions;
    std::unique_ptr<AdobeFontsState> m_adobe;
    std::unique_ptr<UserLists> m_userLists;
    std::unique_ptr<Browsing> m_browsing;
    std::unique_ptr<LibraryState> m_library;
    // Built over the parts above, so they go first.
    std::unique_ptr<VisibleFamilies> m_visibleFamilies;
    std::unique_ptr<Stepping> m_stepping;
    // What the last load said of the user lists it could not read (an error notice), taken back by a load
    // that reads them.
    std::optional<QString> m_listsNotice;
};
