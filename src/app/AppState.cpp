#include "app/AppState.h"

#include "app/LibraryState.h"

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
#include "platform/ProcessFontRegistry.h"
#include "platform/RegisteredFontsNotifier.h"
#include "platform/Settings.h"
#include "platform/UserFontRegistry.h"
#include "platform/WorkPools.h"
#include "platform/X11Workspace.h"
#include "similarity/FingerprintIndex.h"
#include "similarity/GoogleIdentifyIndex.h"

#include <QDir>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace {

const QString kPreviewTextKey = QStringLiteral("previewText");
const QString kPreviewSizeKey = QStringLiteral("previewSize");
constexpr double kDefaultPreviewSize = 34;

} // namespace

AppState::AppState(QObject* parent)
    : AppState(Dependencies(), parent)
{
}

AppState::AppState(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_scheduler(dependencies.scheduler ? dependencies.scheduler : &realScheduler())
    , m_ownedSettings(dependencies.settings ? nullptr : std::make_unique<Settings>())
    , m_settings(dependencies.settings ? dependencies.settings : m_ownedSettings.get())
    , m_userInitiatedPool(dependencies.userInitiatedPool ? dependencies.userInitiatedPool : &WorkPools::userInitiated())
    , m_utilityPool(dependencies.utilityPool ? dependencies.utilityPool : &WorkPools::utility())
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
    m_library = std::make_unique<LibraryState>(*this);
    if (dependencies.desktop) {
        m_desktop = dependencies.desktop;
    } else {
        m_ownedDesktop = std::make_unique<LinuxDesktopOpener>();
        m_desktop = m_ownedDesktop.get();
    }
    // A stored empty text is kept: only a missing or non-text value falls back to the product name.
    m_previewText = m_settings->string(kPreviewTextKey).value_or(QStringLiteral("Glyphora"));
    m_previewSize
        = boundedPreviewSize(m_settings->number(kPreviewSizeKey).value_or(kDefaultPreviewSize), kDefaultPreviewSize);
    m_httpClient = dependencies.httpClient ? dependencies.httpClient : std::make_shared<NetworkHttpClient>();
    m_googlePreviews = std::make_unique<GooglePreviewStore>(dependencies.httpClient, m_userInitiatedPool);
    m_missingFonts
        = std::make_unique<MissingFontsWatcher>(*m_workspace, *m_appleEvents, *m_hostBridge, *m_scheduler, *m_settings);
    m_adobeLibrary = AdobeFontsLibrary::State::unavailable(tr("Lecture de la bibliothèque Creative Cloud…"));
    m_googleIdentify = std::make_unique<GoogleIdentifyIndex>(dependencies.httpClient, m_userInitiatedPool);
    // What downloads of an earlier run left when it ended during one (a crash, a kill).
    m_utilityPool->start([temporary = QDir::tempPath()] { GoogleFontsCatalog::removeLeftoverWorkFolders(temporary); });

    FontIndexStore::StoreError error;
    FontIndexStore::OpenReport report;
    // Reading every page of a large index takes longer than showing it: the first load does that beside
    // its reading of the records.
    if (auto store = FontIndexStore::open(dependencies.storePath.value_or(FontIndexStore::defaultURL()), &error,
            &report, dependencies.indexWriteAccess, FontIndexStore::PageCheck::deferred))
        m_store = std::move(store);
    else
        m_library->setStoreError(error);
    // Shown once the library is on screen: at construction the window is not there yet to show it.
    if (m_store) {
        if (report.damagedCopy)
            noteDamagedIndex(*report.damagedCopy);
        if (report.unwritableCopy)
            addStartupNotice(tr("L'index ne pouvait pas être écrit : ses favoris, collections et tags ont été repris "
                                "dans un nouvel index, et il a été mis de côté sous « %1 ».")
                                 .arg(*report.unwritableCopy));
        if (report.readOnly)
            addStartupNotice(tr("« %1 » ne peut pas être écrit : Glyphora montre ce qu'il a pu lire, mais rien ne "
                                "sera enregistré.")
                                 .arg(*report.readOnly));
    }
    FingerprintIndex::Dependencies fingerprintServices;
    fingerprintServices.utilityPool = m_utilityPool;
    fingerprintServices.searchPool = m_userInitiatedPool;
    m_fingerprints = std::make_unique<FingerprintIndex>(m_store, fingerprintServices);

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
    m_activation->setActivePaths(ActivationManager::loadSavedPaths(&unreadableActivations));
    m_folderLibrary = std::make_unique<FolderLibrary>(*m_activation, *processRegistry, *m_scheduler);
    if (unreadableActivations)
        addStartupNotice(keptAsideText(*unreadableActivations));
    if (const std::optional<DataFile::KeptAside>& folders = m_folderLibrary->unreadableStateFile())
        addStartupNotice(keptAsideText(*folders) + QLatin1Char(' ')
            + tr("Les dossiers surveillés qu'il nommait ne sont plus affichés."));
    m_library->startWatchingFontRegistry();
    connectHostBridge();
}

void AppState::noteDamagedIndex(const QString& damagedCopy)
{
    addStartupNotice(tr("L'index était endommagé ou illisible : il a été mis de côté sous « %1 » et un nouvel "
                        "index a été construit. Les favoris, collections et tags qu'il contenait n'y sont plus.")
                         .arg(damagedCopy));
}

void AppState::addStartupNotice(const QString& text)
{
    if (m_startupNotice)
        m_startupNotice->text += QLatin1Char('\n') + text;
    else
        m_startupNotice = Notice { text, true };
}

QString AppState::keptAsideText(const DataFile::KeptAside& kept)
{
    if (kept.aside)
        return tr("Le fichier « %1 » était illisible : il a été mis de côté sous « %2 ».").arg(kept.path, *kept.aside);
    return tr("Le fichier « %1 » est illisible et n'a pas pu être mis de côté.").arg(kept.path);
}

AppState::~AppState()
{
    // A quit during a download never reaches the end that removes its working folder.
    GoogleFontsCatalog::removeOwnWorkFolders();
    m_googleIdentify->cancel();
    m_library->stopWatchingFontRegistry();
}

QList<AppState::ViewMode> AppState::allViewModes()
{
    return { ViewMode::grid, ViewMode::list, ViewMode::waterfall, ViewMode::compare };
}

QString AppState::rawValue(ViewMode mode)
{
    switch (mode) {
    case ViewMode::grid:
        return QStringLiteral("grid");
    case ViewMode::list:
        return QStringLiteral("list");
    case ViewMode::waterfall:
        return QStringLiteral("waterfall");
    case ViewMode::compare:
        break;
    }
    return QStringLiteral("compare");
}

std::optional<AppState::ViewMode> AppState::viewModeFromRawValue(const QString& rawValue)
{
    for (const ViewMode mode : allViewModes()) {
        if (AppState::rawValue(mode) == rawValue)
            return mode;
    }
    return std::nullopt;
}

QString AppState::label(ViewMode mode)
{
    switch (mode) {
    case ViewMode::grid:
        return tr("Grille");
    case ViewMode::list:
        return tr("Liste");
    case ViewMode::waterfall:
        return tr("Cascade");
    case ViewMode::compare:
        break;
    }
    return tr("Comparer");
}

QString AppState::helpText(ViewMode mode)
{
    switch (mode) {
    case ViewMode::grid:
        return tr("Les polices en vignettes.");
    case ViewMode::list:
        return tr("Une ligne par famille, avec ses graisses.");
    case ViewMode::waterfall:
        return tr("La police sélectionnée à toutes les tailles.");
    case ViewMode::compare:
        break;
    }
    return tr("Jusqu'à quatre polices côte à côte, sur le même texte.");
}

AppState::ViewMode AppState::effectiveViewMode() const
{
    // The duplicates view offers no mode at all; every other selection offers all four.
    if (m_sidebarSelection.kind() == SidebarSelection::Kind::duplicates)
        return ViewMode::grid;
    return m_viewMode;
}

template <typename Change> void AppState::keepingEffectiveViewMode(Change change)
{
    const ViewMode before = effectiveViewMode();
    change();
    if (effectiveViewMode() != before)
        emit effectiveViewModeChanged();
}

void AppState::setFilters(const Filters& filters)
{
    assign(m_filters, filters, &AppState::filtersChanged);
}

void AppState::setSidebarSelection(const SidebarSelection& selection)
{
    keepingEffectiveViewMode([&] { assign(m_sidebarSelection, selection, &AppState::sidebarSelectionChanged); });
}

void AppState::setSelectedFamily(const std::optional<QString>& family)
{
    assign(m_selectedFamily, family, &AppState::selectedFamilyChanged);
}

void AppState::setSelectedFace(const std::optional<QString>& postScriptName)
{
    assign(m_selectedFace, postScriptName, &AppState::selectedFaceChanged);
}

void AppState::setComparisonSet(const QStringList& postScriptNames)
{
    assign(m_comparisonSet, postScriptNames, &AppState::comparisonSetChanged);
}

void AppState::setPreviewText(const QString& text)
{
    assign(m_previewText, text, &AppState::previewTextChanged);
    m_settings->setValue(kPreviewTextKey, m_previewText);
}

double AppState::boundedPreviewSize(double points, double otherwise)
{
    return std::isfinite(points) ? std::clamp(points, kMinimumPreviewSize, kMaximumPreviewSize) : otherwise;
}

void AppState::setPreviewSize(double points)
{
    assign(m_previewSize, boundedPreviewSize(points, m_previewSize), &AppState::previewSizeChanged);
    m_settings->setValue(kPreviewSizeKey, m_previewSize);
}

void AppState::setViewMode(ViewMode mode)
{
    keepingEffectiveViewMode([&] { assign(m_viewMode, mode, &AppState::viewModeChanged); });
}

void AppState::setScrollTarget(const std::optional<QString>& family)
{
    assign(m_scrollTarget, family, &AppState::scrollTargetChanged);
}

void AppState::setKeyboardFocus(const std::optional<KeyboardFocus>& focus)
{
    assign(m_keyboardFocus, focus, &AppState::keyboardFocusChanged);
}

void AppState::setFavorites(const QSet<QString>& favorites)
{
    m_favoriteKeys = Text::nfcSet(favorites);
    assign(m_favorites, favorites, &AppState::favoritesChanged);
}

void AppState::setCollections(const QList<Collection>& collections)
{
    m_collections = collections;
    emit collectionsChanged();
}

void AppState::setCollectionCache(const CollectionMembers& members)
{
    assign(m_collectionCache, members, &AppState::collectionCacheChanged);
}

void AppState::setRecents(const QStringList& recents)
{
    assign(m_recents, recents, &AppState::recentsChanged);
}

void AppState::setTagsByFamily(const TagMap& tags)
{
    assign(m_tagsByFamily, tags, &AppState::tagsByFamilyChanged);
}

void AppState::setSmartCollections(const QList<SmartCollection>& collections)
{
    assign(m_smartCollections, collections, &AppState::smartCollectionsChanged);
}

void AppState::setShowIdentify(bool show)
{
    assign(m_showIdentify, show, &AppState::showIdentifyChanged);
}

void AppState::setPendingIdentifyImage(const std::optional<QImage>& image)
{
    const bool same = m_pendingIdentifyImage.has_value() == image.has_value()
        && (!image || m_pendingIdentifyImage->cacheKey() == image->cacheKey());
    m_pendingIdentifyImage = image;
    if (!same)
        emit pendingIdentifyImageChanged();
}

void AppState::setTagPromptFamilies(const std::optional<QStringList>& families)
{
    assign(m_tagPromptFamilies, families, &AppState::tagPromptFamiliesChanged);
}

void AppState::setSmartPromptVisible(bool visible)
{
    assign(m_smartPromptVisible, visible, &AppState::smartPromptVisibleChanged);
}

void AppState::setShuffleActive(bool active)
{
    assign(m_shuffleActive, active, &AppState::shuffleActiveChanged);
}

void AppState::setShuffleTarget(const std::optional<HostApp>& target)
{
    assign(m_shuffleTarget, target, &AppState::shuffleTargetChanged);
}

void AppState::setGoogleCatalog(const QList<GoogleFontFamily>& catalog)
{
    if (catalog == m_googleCatalog)
        return;
    m_googleCatalog = catalog;
    // The installed set first: views told of the new catalogue read it at once.
    nameGoogleInstalledFamilies();
    emit googleCatalogChanged();
}

void AppState::setGoogleCatalogLoading(bool loading)
{
    assign(m_googleCatalogLoading, loading, &AppState::googleCatalogLoadingChanged);
}

void AppState::setGoogleCatalogError(const std::optional<QString>& error)
{
    assign(m_googleCatalogError, error, &AppState::googleCatalogErrorChanged);
}

void AppState::setGoogleInstalledFamilies(const QSet<QString>& families)
{
    assign(m_googleInstalledFamilies, families, &AppState::googleInstalledFamiliesChanged);
}

void AppState::setGoogleInstallProgress(const ProgressMap& progress)
{
    assign(m_googleInstallProgress, progress, &AppState::googleInstallProgressChanged);
}

void AppState::setGoogleInstallErrors(const ErrorMap& errors)
{
    assign(m_googleInstallErrors, errors, &AppState::googleInstallErrorsChanged);
}

void AppState::setGoogleSelectedFamily(const std::optional<QString>& family)
{
    assign(m_googleSelectedFamily, family, &AppState::googleSelectedFamilyChanged);
}

void AppState::setGoogleCompare(const QStringList& families)
{
    assign(m_googleCompare, families, &AppState::googleCompareChanged);
}

void AppState::setGoogleFocusFamily(const std::optional<QString>& family)
{
    assign(m_googleFocusFamily, family, &AppState::googleFocusFamilyChanged);
}
