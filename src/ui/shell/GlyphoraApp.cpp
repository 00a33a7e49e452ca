#include "ui/shell/GlyphoraApp.h"

#include "app/AppState.h"
#include "app/LibraryManager.h"
#include "app/Updater.h"
#include "platform/FaceRenderer.h"
#include "platform/PostScriptResolver.h"
#include "platform/Settings.h"
#include "platform/SystemColorScheme.h"
#include "ui/maintenance/LibraryManagerView.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/settings/UpdateWindow.h"
#include "ui/shell/AppAppearance.h"
#include "ui/shell/MainWindow.h"

namespace {

AppState::Dependencies dependencies(Settings& settings)
{
    AppState::Dependencies result;
    result.settings = &settings;
    return result;
}

} // namespace

GlyphoraApp::GlyphoraApp(Settings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_systemScheme(std::make_unique<SystemColorScheme>())
    , m_state(std::make_unique<AppState>(dependencies(settings)))
    , m_updater(std::make_unique<Updater>(settings))
    , m_renderer(std::make_unique<FaceRenderer>())
    , m_libraryManager(std::make_unique<LibraryManager>(*m_state))
    , m_showMenuBar(settings.boolean(QLatin1String(kShowMenuBarKey)).value_or(true))
{
    // The stored appearance is applied before the window is built, so it is never drawn in the wrong one.
    AppAppearance::applySaved(m_settings, m_systemScheme->prefersDark());
    // Samples name their face by PostScript name; the font enumeration keeps the resolver up to date.
    m_renderer->setResolver(
        [](const QString& postScriptName) { return PostScriptResolver::shared().resolve(postScriptName); });
    m_mainWindow = std::make_unique<MainWindow>(*m_state, m_settings, *m_systemScheme, *m_renderer);
    connect(m_systemScheme.get(), &SystemColorScheme::preferenceChanged, this, &GlyphoraApp::followSystemScheme);
    connect(&m_settings, &Settings::valueChanged, this, &GlyphoraApp::followSetting);
    connect(m_mainWindow.get(), &MainWindow::libraryManagerRequested, this, [this] { setShowLibraryManager(true); });
    installSettingsCommands();
}

GlyphoraApp::~GlyphoraApp()
{
    // The windows observe the state, so they go first (the main window with the sheet it holds).
    m_updateWindow.reset();
    m_settingsWindow.reset();
    m_libraryManagerView = nullptr;
    m_mainWindow.reset();
}

void GlyphoraApp::showMainWindow()
{
    m_mainWindow->setWindowState(m_mainWindow->windowState() & ~Qt::WindowMinimized);
    m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
}

void GlyphoraApp::setShowLibraryManager(bool show)
{
    if (show == showLibraryManager())
        return;
    if (!show) {
        m_libraryManagerView->close();
        return;
    }
    auto* view = new LibraryManagerView(*m_libraryManager, *m_state, m_mainWindow.get());
    view->setAttribute(Qt::WA_DeleteOnClose);
    connect(view, &QDialog::finished, this, [this, view] {
        if (m_libraryManagerView == view)
            m_libraryManagerView = nullptr;
    });
    m_libraryManagerView = view;
    view->open();
}

void GlyphoraApp::followSetting(const QString& key)
{
    if (key != QLatin1String(kShowMenuBarKey))
        return;
    const bool show = m_settings.boolean(QLatin1String(kShowMenuBarKey)).value_or(true);
    if (show == m_showMenuBar)
        return;
    m_showMenuBar = show;
    emit showMenuBarChanged();
}

void GlyphoraApp::followSystemScheme()
{
    // Only a choice that follows the desktop changes with it.
    if (AppAppearance::stored(m_settings).isEmpty())
        AppAppearance::apply(QString(), m_systemScheme->prefersDark());
}
