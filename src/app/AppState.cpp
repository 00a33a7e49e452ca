/*
 * Builds the state's services and parts, taking each service from the given Dependencies when
 * present and otherwise creating and owning one. The constructor opens the index store and turns
 * what its open report, the saved activation file and the watched-folders file say into start-up
 * notices. It then builds activation and the watched folders, and through createParts the parts
 * bottom to top, each handed the ones already built. Last, it routes save and monitoring failures
 * to the notices and starts the library's watching and the host bridge. The destructor removes
 * this run's download work folders, cancels the identify work and stops the registry watch before
 * any member is destroyed.
 */
#include "app/AppState.h"

#include "app/AdobeFontsState.h"
#include "app/Browsing.h"
#include "app/GoogleFontsState.h"
#include "app/HostActions.h"
#include "app/LibraryState.h"
#include "app/Notices.h"
#include "app/Prompts.h"
#include "app/Stepping.h"
#include "app/UserLists.h"
#include "app/VisibleFamilies.h"

#include "bridge/AppleEventRunner.h"
#include "bridge/HostApps.h"
#include "core/FontIndexStore.h"
#include "google/GoogleFontsCatalog.h"
#include "google/GooglePreviewStore.h"
#include "library/ActivationManager.h"
#include "library/FolderLibrary.h"
#include "platform/DataFile.h"
#include "platform/LinuxDesktopOpener.h"
#include "platform/LinuxHostScriptRunner.h"
#include "platform/MainThread.h"
#include "platform/NetworkHttpClient.h"
#include "platform/Paths.h"
#include "platform/ProcessFontRegistry.h"
#include "platform/RegisteredFontsNotifier.h"
#include "platform/Settings.h"
#include "platform/UserFontRegistry.h"
#include "platform/WorkPools.h"
#include "platform/X11Workspace.h"
#include "similarity/FingerprintIndex.h"
#include "similarity/GoogleIdentifyIndex.h"

#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QThreadPool>

AppState::AppState(QObject* parent)
    : AppState(Dependencies(), parent)
{
}

// Members start in their declaration order in the header, not this list's: m_settings reads
// m_ownedSettings and m_hostApps reads m_workspace, so both rely on those being declared first;
// m_scheduler, used by the notices and the workspace, is declared first of all.
AppState::AppState(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_scheduler(dependencies.scheduler ? dependencies.scheduler : &realScheduler())
    , m_ownedSettings(dependencies.settings ? nullptr : std::make_unique<Settings>())
    , m_settings(dependencies.settings ? dependencies.settings : m_ownedSettings.get())
    , m_userInitiatedPool(dependencies.userInitiatedPool ? dependencies.userInitiatedPool : &WorkPools::userInitiated())
    , m_utilityPool(dependencies.utilityPool ? dependencies.utilityPool : &WorkPools::utility())
    , m_notices(std::make_unique<Notices>(*m_scheduler))
    , m_prompts(std::make_unique<Prompts>())
    , m_ownedWorkspace(dependencies.workspace
              ? nullptr
              : std::make_unique<X11Workspace>(QByteArray(), Workspace::programBundleTable(), m_scheduler))
    , m_workspace(dependencies.workspace ? dependencies.workspace : m_ownedWorkspace.get())
    , m_ownedHostScriptRunner(dependencies.hostScriptRunner ? nullptr : std::make_unique<LinuxHostScriptRunner>())
    , m_hostApps(std::make_unique<HostApps>(*m_workspace))
    , m_appleEvents(std::make_unique<AppleEventRunner>(
          dependencies.hostScriptRunner ? *dependencies.hostScriptRunner : *m_ownedHostScriptRunner))
    , m_hostBridge(std::make_unique<HostBridge>(*m_hostApps, *m_appleEvents, *m_scheduler,
          dependencies.bridgeResourcesFolder.value_or(HostBridge::defaultResourcesFolder())))
{
    GLYPHORA_ASSERT_MAIN_THREAD();
    if (dependencies.desktop) {
        m_desktop = dependencies.desktop;
    } else {
        m_ownedDesktop = std::make_unique<LinuxDesktopOpener>();
        m_desktop = m_ownedDesktop.get();
    }
    // A given client is shared as is; otherwise one is made here, and the given pointer, possibly
    // null, still goes to createParts separately.
    m_httpClient = dependencies.httpClient ? dependencies.httpClient : std::make_shared<NetworkHttpClient>();
    // What downloads of an earlier run left when it ended during one (a crash, a kill).
    m_utilityPool->start([temporary = QDir::tempPath()] { GoogleFontsCatalog::removeLeftoverWorkFolders(temporary); });

    // Both are filled by open; the error is read only when no store comes back, and only after
    // createParts, once the library part exists to hold it.
    FontIndexStore::StoreError error;
    FontIndexStore::OpenReport report;
    // Reading every page of a large index takes longer than showing it: the first load does that beside
    // its reading of the records.
    if (auto store = FontIndexStore::open(dependencies.storePath.value_or(FontIndexStore::defaultURL()), &error,
            &report, dependencies.indexWriteAccess, FontIndexStore::PageCheck::deferred))
        m_store = std::move(store);
    // Shown once the library is on screen: at construction the window is not there yet to show it.
    if (m_store) {
        // Each report entry is checked on its own, so one open can queue several notices; with no
        // store, none of them is.
        if (report.damagedCopy)
            notices().noteDamagedIndex(*report.damagedCopy);
        if (report.unwritableCopy)
            notices().addStartupNotice(
                tr("L'index ne pouvait pas être écrit : ses favoris, collections et tags ont été repris "
                   "dans un nouvel index, et il a été mis de côté sous « %1 ».")
                    .arg(*report.unwritableCopy));
        if (report.readOnly)
            notices().addStartupNotice(
                tr("« %1 » ne peut pas être écrit : Glyphora montre ce qu'il a pu lire, mais rien ne "
                   "sera enregistré.")
                    .arg(Paths::displayPath(*report.readOnly)));
        if (report.noSpace)
            notices().addStartupNotice(
                tr("Pas assez d'espace pour enregistrer la bibliothèque dans « %1 » : l'index est laissé tel "
                   "quel, Glyphora montre ce qu'il a pu lire, mais rien ne sera enregistré. Libérez de la place "
                   "puis relancez Glyphora.")
                    .arg(Paths::displayPath(*report.noSpace)));
    }
    // The store may be null here; the fingerprint index is built over it either way, with
    // background work on the utility pool and searches on the user-initiated one.
    FingerprintIndex::Dependencies fingerprintServices;
    fingerprintServices.utilityPool = m_utilityPool;
    fingerprintServices.searchPool = m_userInitiatedPool;
    m_fingerprints = std::make_unique<FingerprintIndex>(m_store, fingerprintServices);

    // Both fallback registries are tied to the one RegisteredFontsNotifier instance.
    FontRegistry* userRegistry = dependencies.userRegistry;
    if (!userRegistry) {
        m_ownedUserRegistry = std::make_unique<UserFontRegistry>(&RegisteredFontsNotifier::instance());
        userRegistry = m_ownedUserRegistry.get();
    }
    FontRegistry* processRegistry = dependencies.processRegistry;
    if (!processRegistry) {
        m_ownedProcessRegistry = std::make_unique<ProcessFontRegistry>(&RegisteredFontsNotifier::instance());
        processRegistry = m_ownedProcessRegistry.get();
    }
    m_activation = std::make_unique<ActivationManager>(*userRegistry);
    // A missing "activation.json" is an empty set; nothing is registered yet. One that did not read was
    // kept aside, and the start-up notice names it, as a watched-folders list kept aside.
    std::optional<DataFile::KeptAside> unreadableActivations;
    // The saved paths are read before the folder library exists, so activation already holds the
    // active set when the folder library is built over it.
    m_activation->setActivePaths(ActivationManager::loadSavedPaths(&unreadableActivations));
    m_folderLibrary = std::make_unique<FolderLibrary>(*m_activation, *processRegistry, *m_scheduler);
    // The test holds the folder library through a QPointer, so once that library is destroyed
    // every path counts as not away; m_activation is declared earlier and outlives it.
    m_activation->setAwayTest([library = QPointer<FolderLibrary>(m_folderLibrary.get())](
                                  const QString& path) { return library && library->isOnAwayDisk(path); });
    if (unreadableActivations)
        notices().addStartupNotice(Notices::keptAsideText(*unreadableActivations));
    // A watched-folders file that could not be read gets the kept-aside text followed by a note
    // that its folders are no longer shown.
    if (const std::optional<DataFile::KeptAside>& folders = m_folderLibrary->unreadableStateFile())
        notices().addStartupNotice(Notices::keptAsideText(*folders) + QLatin1Char(' ')
            + tr("Les dossiers surveillés qu'il nommait ne sont plus affichés."));
    createParts(dependencies.httpClient);
    // Only here, after the parts exist, can the open error reach the library part; with a store,
    // the error is never passed on.
    if (!m_store)
        m_library->setStoreError(error);
    // A file of the user's that could not be saved is told where the user looks, whatever asked for it.
    const auto tellUnsaved = [this](const std::optional<QString>& text) {
        if (text)
            notices().setNotice(Notices::Notice { *text, true });
    };
    // Each connection below has a context object (the state or the library part), so Qt drops it
    // when that object is destroyed.
    connect(m_settings, &Settings::writeFailed, this, [tellUnsaved](const QString& text) { tellUnsaved(text); });
    connect(m_activation.get(), &ActivationManager::saveErrorChanged, this,
        [this, tellUnsaved] { tellUnsaved(m_activation->saveError()); });
    connect(m_folderLibrary.get(), &FolderLibrary::saveErrorChanged, this,
        [this, tellUnsaved] { tellUnsaved(m_folderLibrary->saveError()); });
    connect(m_folderLibrary.get(), &FolderLibrary::unreadableFilesFound, m_library.get(),
        &LibraryState::tellUnreadableArrivals);
    // A watched folder may come back in ways no watch reports (a network share that answers again): the
    // folders that are away are looked at again each time the user comes back to the program.
    if (const auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                m_folderLibrary->checkAwayFolders();
        });
    }
    connect(m_folderLibrary.get(), &FolderLibrary::monitoringFailed, this, [this](const QString& reason) {
        notices().setNotice(Notices::Notice {
            tr("Les sous-dossiers des dossiers surveillés ne sont pas suivis : %1").arg(reason), true });
    });
    // Started last, once every part exists and every connection above is in place, so the first
    // registry and host-bridge events find them.
    m_library->startWatchingFontRegistry();
    m_library->followInstalledCopies();
    hostActions().connectHostBridge();
}

void AppState::createParts(const std::shared_ptr<HttpClient>& givenClient)
{
    // Bottom to top: each part is handed the services and the parts below it.
    LibraryState::Services library;
    library.store = m_store;
    library.scheduler = m_scheduler;
    library.userInitiatedPool = m_userInitiatedPool;
    library.utilityPool = m_utilityPool;
    library.activation = m_activation.get();
    library.folderLibrary = m_folderLibrary.get();
    library.fingerprints = m_fingerprints.get();
    library.notices = m_notices.get();
    // The library part is built first among the parts: the user lists and every part after it take
    // it by reference.
    m_library = std::make_unique<LibraryState>(library);
    m_userLists = std::make_unique<UserLists>(m_store.get(), *m_notices, *m_library);

    HostActions::Services host;
    host.notices = m_notices.get();
    host.library = m_library.get();
    host.userLists = m_userLists.get();
    host.activation = m_activation.get();
    host.folderLibrary = m_folderLibrary.get();
    host.workspace = m_workspace;
    host.hostApps = m_hostApps.get();
    host.appleEvents = m_appleEvents.get();
    host.hostBridge = m_hostBridge.get();
    host.scheduler = m_scheduler;
    host.settings = m_settings;
    m_hostActions = std::make_unique<HostActions>(host);

    GoogleFontsState::Services google;
    google.notices = m_notices.get();
    google.library = m_library.get();
    google.activation = m_activation.get();
    google.hostApps = m_hostApps.get();
    google.scheduler = m_scheduler;
    google.userInitiatedPool = m_userInitiatedPool;
    google.utilityPool = m_utilityPool;
    google.httpClient = m_httpClient;
    google.givenClient = givenClient;
    // The Google part gets both the shared client and the given one, which is null when the
    // program made its own.
    m_google = std::make_unique<GoogleFontsState>(google);
    m_adobe = std::make_unique<AdobeFontsState>(*m_settings, m_utilityPool, *m_library);

    m_browsing = std::make_unique<Browsing>(*m_settings, *m_library, *m_folderLibrary, *m_userLists);
    m_visibleFamilies = std::make_unique<VisibleFamilies>(
        *m_browsing, *m_library, *m_userLists, *m_folderLibrary, m_userInitiatedPool);
    // Stepping comes last of the parts, as it spans the browsing, visible families, both font
    // services, host actions and library.
    m_stepping = std::make_unique<Stepping>(
        *m_browsing, *m_visibleFamilies, *m_google, *m_adobe, *m_hostActions, *m_library, *m_notices);
    // Called only after every part exists, since what a load starts reaches the Adobe, Google and
    // host-action parts and the user lists.
    followLibraryLoads();
}

AppState::~AppState()
{
    // A quit during a download never reaches the end that removes its working folder.
    GoogleFontsCatalog::removeOwnWorkFolders();
    // The body runs before any member is destroyed, so the Google and library parts are still
    // whole here.
    m_google->googleIdentify().cancel();
    m_library->stopWatchingFontRegistry();
}

QString AppState::googleFontsInstallRoot()
{
    return GoogleFontsCatalog::installRoot();
}
