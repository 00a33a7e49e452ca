#include "ui/shell/MainWindow.h"

#include "app/AppState.h"
#include "app/Browsing.h"
#include "app/HostActions.h"
#include "app/LibraryState.h"
#include "app/Notices.h"
#include "app/Prompts.h"
#include "app/StateTasks.h"
#include "app/Stepping.h"
#include "app/VisibleFamilies.h"
#include "diagnostics/CaptureParts.h"
#include "interaction/ArrowKeyRouter.h"
#include "interaction/ArrowKeyWindowTracker.h"
#include "interaction/HotKeyCenter.h"
#include "platform/Settings.h"
#include "platform/SystemColorScheme.h"
#include "ui/adobe/AdobeFontsView.h"
#include "ui/adobe/AdobeParts.h"
#include "ui/browser/BrowserView.h"
#include "ui/diagnostics/WindowSnapshot.h"
#include "ui/export/SpecimenSavePanel.h"
#include "ui/google/GoogleFontsView.h"
#include "ui/google/GoogleInspector.h"
#include "ui/google/GoogleParts.h"
#include "ui/host/ApplyPanel.h"
#include "ui/identify/IdentifyView.h"
#include "ui/inspector/GlyphMapView.h"
#include "ui/inspector/InspectorView.h"
#include "ui/inspector/OpenTypePanel.h"
#include "ui/inspector/SimilarFontsPanel.h"
#include "ui/inspector/VariableAxisPanel.h"
#include "ui/maintenance/DuplicatesView.h"
#include "ui/shell/AppAppearance.h"
#include "ui/shell/DetailArea.h"
#include "ui/shell/MainToolbar.h"
#include "ui/shell/MenuShortcutsFirst.h"
#include "ui/shell/RootView.h"
#include "ui/shell/WindowPlacement.h"
#include "ui/sidebar/LibraryPrompts.h"
#include "ui/sidebar/Sidebar.h"
#include "ui/sidebar/WatchedFolderDialog.h"

#include <QCoro/QCoroTask>

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>

namespace {

// A saved geometry is a few dozen bytes; anything much longer did not come from us.
constexpr qsizetype kSavedGeometryLimit = 1024;
// A window's decorations are known only once it shows: until then, those of the last run, else taken as
// large as desktops draw them, so that a first window fits a small screen title bar included.
constexpr QMargins kUnknownDecorations(4, 40, 4, 4);

// Every specimen export says its end in the window's notice line; the state may go before a worker ends.
SpecimenSavePanel::Notify exportNotices(AppState& state)
{
    return [state = QPointer<AppState>(&state)](const QString& text, bool isError) {
        if (state)
            state->notices().setNotice(Notices::Notice { text, isError });
    };
}

} // namespace

MainWindow::MainWindow(
    AppState& state, Settings& settings, const SystemColorScheme& system, FaceRenderer& renderer, QWidget* parent)
    : QMainWindow(parent)
    , m_state(state)
    , m_settings(settings)
    , m_system(system)
    , m_renderer(renderer)
    , m_toolbar(new MainToolbar({ state.browsing(), state.hostActions(), state.prompts(), settings, system }, this))
    , m_rootView(new RootView(state, this))
    , m_browser(new BrowserView(BrowserParts::of(state), renderer))
    , m_inspector(new InspectorView(InspectorParts::of(state), settings, renderer))
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Glyphora"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(kDefaultWidth, kDefaultHeight);
    restoreSavedGeometry();
    setContextMenuPolicy(Qt::NoContextMenu);

    addToolBar(Qt::TopToolBarArea, m_toolbar);
    setCentralWidget(m_rootView);
    m_rootView->detailArea()->setBrowser(m_browser);
    m_browser->setSpecimenExport(
        [notify = exportNotices(state)](QWidget* owner, const QList<FontFamily>& families, const QString& sampleText) {
            SpecimenExporter::presentSavePanel(owner, families, sampleText, notify);
        });
    // The browser's side panes, each shown in the library's place while the sidebar selects its item.
    for (const PaneSlot::Pane& pane : { AdobeFontsView::pane(AdobeParts::of(state), renderer),
             GoogleFontsView::pane(GoogleParts::of(state), renderer),
             DuplicatesView::pane([&state](const QString& path) { state.revealInFileManager(path); }, renderer) })
        m_browser->addPane(pane);
    connect(m_toolbar, &MainToolbar::inspectorToggleRequested, m_rootView,
        [this] { m_rootView->setShowInspector(!m_rootView->showInspector()); });
    m_rootView->setSidebar(new Sidebar(SidebarParts::of(state), m_rootView));
    m_rootView->setInspector(m_inspector);
    InspectorPanels panels;
    panels.apply = [&state](const FontRecord& record, QWidget* owner) -> InspectorPanel* {
        return new ApplyPanel(state.hostBridge(), state.userLists(), record, owner);
    };
    panels.similarFonts = [this](const FontRecord& record, const StoredSwitch& latinOnly, QWidget* owner) {
        return new SimilarFontsPanel(m_state.fingerprints(), m_state.library(), m_state.browsing(), latinOnly,
            m_inspector->renderQueue(), record, owner);
    };
    panels.variableAxes = [this](const FontRecord& record, QWidget* owner) {
        return new VariableAxisPanel(record, m_inspector->renderQueue(), owner);
    };
    panels.openType = [this](const FontRecord& record, QWidget* owner) {
        return new OpenTypePanel(record, m_inspector->renderQueue(), owner);
    };
    panels.glyphMap
        = [&renderer](const FontRecord& record, QWidget* owner) { return new GlyphMapView(record, renderer, owner); };
    m_inspector->setPanels(std::move(panels));
    m_inspector->setGoogleSource(GoogleInspector::source(GoogleParts::of(state), renderer));
    new LibraryPrompts(state.prompts(), state.userLists(), state.browsing(), this);
    // Registers the window with the arrow-key router; the router starts when the window is shown.
    new ArrowKeyWindowTracker(this);

    buildMenus();
    qApp->installEventFilter(new MenuShortcutsFirst(*this));
    connect(&m_settings, &Settings::valueChanged, this, [this](const QString& key) {
        if (key == QLatin1String(kApplyHotKeyKey))
            followHotKeySetting();
    });
    connect(&m_state.prompts(), &Prompts::showIdentifyChanged, this, &MainWindow::followShowIdentify);
}

MainWindow::~MainWindow()
{
    // Quitting from the menu ends the program without closing the window first.
    saveGeometryToSettings();
}

void MainWindow::restoreSavedGeometry()
{
    const std::optional<QString> stored = m_settings.string(QLatin1String(kGeometryKey));
    const QByteArray saved
        = stored && stored->size() <= kSavedGeometryLimit ? QByteArray::fromBase64(stored->toLatin1()) : QByteArray();
    // Qt checks what it restores, but moves a window only when none of it is on a screen, and refuses a
    // geometry saved on a screen of another width, leaving the default size whatever the screen's. Anything
    // it refuses leaves the default size.
    const bool restored = !saved.isEmpty() && restoreGeometry(saved);
    const std::optional<QMargins> margins = WindowPlacement::savedFrameMargins(saved);
    if (isMaximized() || isFullScreen())
        return;
    // Kept whole on the screen it comes back on, as the Settings window is: a monitor unplugged since, or a
    // smaller screen, would leave most of it out of reach.
    if (restored && margins) {
        const QRect frame = geometry().marginsAdded(*margins);
        setGeometry(
            WindowPlacement::keptWhole(frame, minimumSize().grownBy(*margins), WindowPlacement::availableAreaFor(frame))
                .marginsRemoved(*margins));
        return;
    }
    // Not placed: the window manager places it, whole once it fits the screen.
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        resize(WindowPlacement::fittedContentSize(
            size(), minimumSize(), margins.value_or(kUnknownDecorations), primary->availableGeometry()));
}

void MainWindow::saveGeometryToSettings()
{
    m_settings.setValue(QLatin1String(kGeometryKey), QString::fromLatin1(saveGeometry().toBase64()));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    saveGeometryToSettings();
    QMainWindow::closeEvent(event);
}

void MainWindow::buildMenus()
{
    m_fileMenu = menuBar()->addMenu(tr("Fichier"));
    buildExportCommands();
    m_fileMenu->addSeparator();
    QAction* quit = m_fileMenu->addAction(tr("Quitter"), qApp, &QApplication::quit);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);

    m_viewMenu = menuBar()->addMenu(tr("Présentation"));
    m_viewModeMenu = m_viewMenu->addMenu(tr("Affichage"));
    m_viewModeGroup = new QActionGroup(this);
    m_viewModeGroup->setExclusive(true);
    for (const Browsing::ViewMode mode : Browsing::allViewModes()) {
        QAction* item = m_viewModeMenu->addAction(Browsing::label(mode));
        item->setCheckable(true);
        item->setData(QVariant::fromValue(mode));
        m_viewModeGroup->addAction(item);
        // Sets the chosen mode only; the browser may still show another (the duplicates list).
        connect(item, &QAction::triggered, this, [this, mode] { m_state.browsing().setViewMode(mode); });
    }
    connect(&m_state.browsing(), &Browsing::viewModeChanged, this, &MainWindow::followViewMode);
    followViewMode();
    m_viewMenu->addSeparator();

    QAction* identify = m_viewMenu->addAction(
        tr("Identifier une police depuis une image…"), this, [this] { m_state.prompts().setShowIdentify(true); });
    identify->setObjectName(QStringLiteral("IdentifyAction"));
    identify->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    QAction* watch = m_viewMenu->addAction(tr("Surveiller un dossier de polices…"), this, [this] {
        if (const std::optional<QStringList> paths = WatchedFolderDialog::choose(this))
            m_state.library().addWatchedFolder(*paths);
    });
    watch->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    QAction* manage = m_viewMenu->addAction(tr("Gérer la bibliothèque…"), this, &MainWindow::libraryManagerRequested);
    manage->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    QAction* rebuild = m_viewMenu->addAction(tr("Reconstruire l'index"), this,
        [this] { StateTasks::rebuildIndex(QPointer<LibraryState>(&m_state.library())); });
    rebuild->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
}

void MainWindow::buildExportCommands()
{
    QAction* exportSelected = m_fileMenu->addAction(tr("Exporter une planche de spécimen…"), this, [this] {
        QList<FontFamily> families;
        if (const std::optional<QString>& name = m_state.browsing().selectedFamily()) {
            if (std::optional<FontFamily> family = m_state.library().familyNamed(*name))
                families.append(std::move(*family));
        }
        SpecimenExporter::presentSavePanel(this, families, m_state.browsing().previewText(), exportNotices(m_state));
    });
    exportSelected->setObjectName(QStringLiteral("ExportSpecimenAction"));
    exportSelected->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    const auto followSelection
        = [this, exportSelected] { exportSelected->setEnabled(m_state.browsing().selectedFamily().has_value()); };
    connect(&m_state.browsing(), &Browsing::selectedFamilyChanged, exportSelected, followSelection);
    followSelection();

    // Every visible family can be thousands of pages: written off the main thread, with its progress.
    QAction* exportVisible = m_fileMenu->addAction(tr("Exporter toutes les polices visibles…"), this, [this] {
        SpecimenSavePanel::presentWithProgress(this, m_state.visibleFamilies().families(),
            m_state.browsing().previewText(), SpecimenSavePanel::desktopHooks(exportNotices(m_state)));
    });
    exportVisible->setObjectName(QStringLiteral("ExportVisibleAction"));
    exportVisible->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
}

void MainWindow::followViewMode()
{
    for (QAction* item : m_viewModeGroup->actions())
        item->setChecked(item->data().value<Browsing::ViewMode>() == m_state.browsing().viewMode());
}

IdentifyView* MainWindow::identifyView() const
{
    return static_cast<IdentifyView*>(m_identifyView.data());
}

void MainWindow::followShowIdentify()
{
    if (!m_state.prompts().showIdentify()) {
        if (m_identifyView)
            m_identifyView->close();
        return;
    }
    if (m_identifyView)
        return;
    auto* view = new IdentifyView(
        std::make_unique<IdentifySession>(m_state, m_settings), m_state.google(),
        [this](const QUrl& url) { m_state.openWebPage(url); }, m_renderer, this);
    view->setAttribute(Qt::WA_DeleteOnClose);
    // However the sheet closes, the state hears of it, so the command can open it again.
    connect(view, &QDialog::finished, this, [this] {
        m_identifyView = nullptr;
        m_state.prompts().setShowIdentify(false);
    });
    m_identifyView = view;
    view->open();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system (un-minimising, changing desktops), not
    // from the window being opened.
    if (!event->spontaneous())
        runShowHooks();
}

void MainWindow::runShowHooks()
{
    AppAppearance::applySaved(m_settings, m_system.prefersDark());
    // Idle unless the command line asks for the window capture diagnostics.
    WindowSnapshot::scheduleIfRequested(m_state.hostApps(), CaptureParts::of(m_state));
    // The router lives for the whole process, the state may not: the handler holds it weakly.
    ArrowKeyRouter::shared().start([state = QPointer<AppState>(&m_state)](int step) {
        if (state)
            state->stepping().step(step);
    });
    followHotKeySetting();
    StateTasks::load(QPointer<LibraryState>(&m_state.library()));
}

void MainWindow::followHotKeySetting()
{
    HotKeyCenter& hotKeys = HotKeyCenter::shared();
    if (!m_settings.boolean(QLatin1String(kApplyHotKeyKey)).value_or(true)) {
        hotKeys.unregisterHotKey();
        return;
    }
    // The shortcut lives for the whole process, the state may not: the action holds it weakly.
    hotKeys.registerHotKey(HotKeyCenter::kKeyCodeV, HotKeyCenter::kCommandKey | HotKeyCenter::kOptionKey,
        [state = QPointer<AppState>(&m_state)] {
            if (state)
                state->hostActions().applyToFrontmost(state->browsing().activeRecord());
        });
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier
        && m_state.hostActions().shuffleActive()) {
        m_state.hostActions().stopShuffle();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}
