/*
 * Sets up the main window: a toolbar and root view, a File menu with quit, and a Presentation menu
 * of view modes. Each view-mode item writes its mode to AppState, and the items are re-checked
 * from AppState whenever its mode changes. The toolbar's inspector request flips whatever the root
 * view currently shows. Each show that does not come from the window system applies the saved
 * appearance with the system's dark preference.
 */
#include "ui/MainWindow.h"

#include "app/AppState.h"
#include "platform/SystemColorScheme.h"
#include "ui/AppAppearance.h"
#include "ui/MainToolbar.h"
#include "ui/RootView.h"

#include <QActionGroup>
#include <QApplication>
#include <QMenuBar>
#include <QShowEvent>

MainWindow::MainWindow(AppState& state, Settings& settings, const SystemColorScheme& system, QWidget* parent)
    : QMainWindow(parent)
    , m_state(state)
    , m_settings(settings)
    , m_system(system)
    , m_toolbar(new MainToolbar(state, settings, system, this))
    , m_rootView(new RootView(state, this))
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Glyphora"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(kDefaultWidth, kDefaultHeight);
    setContextMenuPolicy(Qt::NoContextMenu);

    addToolBar(Qt::TopToolBarArea, m_toolbar);
    setCentralWidget(m_rootView);
    connect(m_toolbar, &MainToolbar::inspectorToggleRequested, m_rootView,
        [this] { m_rootView->setShowInspector(!m_rootView->showInspector()); });

    buildMenus();
}

void MainWindow::buildMenus()
{
    m_fileMenu = menuBar()->addMenu(tr("Fichier"));
    QAction* quit = m_fileMenu->addAction(tr("Quitter"), qApp, &QApplication::quit);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // QuitRole lets Qt move this item into the platform's application menu where one exists.
    quit->setMenuRole(QAction::QuitRole);

    m_viewMenu = menuBar()->addMenu(tr("Présentation"));
    m_viewModeMenu = m_viewMenu->addMenu(tr("Affichage"));
    // The group is exclusive, so checking one mode unchecks all the others.
    m_viewModeGroup = new QActionGroup(this);
    m_viewModeGroup->setExclusive(true);
    for (const AppState::ViewMode mode : AppState::allViewModes()) {
        QAction* item = m_viewModeMenu->addAction(AppState::label(mode));
        item->setCheckable(true);
        item->setData(QVariant::fromValue(mode));
        m_viewModeGroup->addAction(item);
        // Sets the chosen mode only; the browser may still show another (the duplicates list).
        connect(item, &QAction::triggered, this, [this, mode] { m_state.setViewMode(mode); });
    }
    connect(&m_state, &AppState::viewModeChanged, this, &MainWindow::followViewMode);
    // This is called once after connecting, so the check starts on the current mode instead of
    // waiting for a change.
    followViewMode();
    m_viewMenu->addSeparator();
}

void MainWindow::followViewMode()
{
    // The item whose stored mode equals the state's mode is checked; if none matches, every item
    // ends unchecked.
    for (QAction* item : m_viewModeGroup->actions())
        item->setChecked(item->data().value<AppState::ViewMode>() == m_state.viewMode());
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
}
