#include "ui/shell/GlyphoraApp.h"

#include "app/AppState.h"
#include "app/Updater.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/settings/UpdateWindow.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/WindowPlacement.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QWindow>

// The two commands at the end of the File menu, above "Quitter": the update check, usable only while the
// updater allows one (never without a feed), and the Settings window.
void GlyphoraApp::installSettingsCommands()
{
    QMenu* file = m_mainWindow->fileMenu();
    QAction* quit = nullptr;
    for (QAction* item : file->actions()) {
        if (item->menuRole() == QAction::QuitRole)
            quit = item;
    }

    auto* check = new QAction(tr("Rechercher les mises à jour…"), file);
    check->setObjectName(QStringLiteral("checkForUpdatesAction"));
    connect(check, &QAction::triggered, this, [this] {
        if (UpdateController* controller = m_updater->controller())
            controller->checkForUpdates();
    });
    const auto followUpdater = [this, check] { check->setEnabled(m_updater->canCheckForUpdates()); };
    connect(m_updater.get(), &Updater::canCheckForUpdatesChanged, check, followUpdater);
    followUpdater();

    auto* settings = new QAction(tr("Réglages…"), file);
    settings->setObjectName(QStringLiteral("settingsAction"));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // From any of the program's windows, the Settings window itself included.
    settings->setShortcutContext(Qt::ApplicationShortcut);
    settings->setMenuRole(QAction::PreferencesRole);
    connect(settings, &QAction::triggered, this, &GlyphoraApp::showSettings);

    file->insertAction(quit, check);
    file->insertAction(quit, settings);
    if (quit)
        file->insertSeparator(quit);

    if (UpdateController* controller = m_updater->controller()) {
        connect(controller, &UpdateController::outcomeReady, this, [this](const UpdateController::Outcome& outcome) {
            if (!m_updateWindow)
                m_updateWindow = std::make_unique<UpdateWindow>(
                    [state = m_state.get()](const QUrl& page) { state->openWebPage(page); });
            m_updateWindow->setOutcome(outcome);
            m_updateWindow->show();
            m_updateWindow->raise();
            m_updateWindow->activateWindow();
        });
    }
}

void GlyphoraApp::showSettings()
{
    if (!m_settingsWindow)
        m_settingsWindow = std::make_unique<SettingsWindow>(
            SettingsView::Sources { m_state->library(), m_state->hostApps(), *m_updater, m_settings });
    // Placed at each opening, over wherever the main window is now; an open one is only brought forward.
    if (!m_settingsWindow->isVisible())
        placeSettingsWindow();
    m_settingsWindow->present();
}

void GlyphoraApp::placeSettingsWindow()
{
    // Over the main window, on its screen; over the screen under the pointer while the main window hides in
    // the tray.
    const bool overMain = m_mainWindow->isVisible();
    QScreen* screen = overMain ? m_mainWindow->screen() : QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The window's own decorations are known only once it shows; the main window's are the same kind.
    const QWindow* main = m_mainWindow->windowHandle();
    const QMargins margins = main ? main->frameMargins() : QMargins();
    const QRect frame = WindowPlacement::centredOver(
        overMain ? m_mainWindow->frameGeometry() : available, m_settingsWindow->size(), margins, available);
    // Placed by its content: a window not yet shown and moved by its frame's corner has its content put
    // there by the window manager, the title bar above it.
    m_settingsWindow->setGeometry(frame.marginsRemoved(margins));
}
