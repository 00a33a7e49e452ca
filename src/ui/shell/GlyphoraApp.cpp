#include "ui/shell/GlyphoraApp.h"

#include "app/AppState.h"
#include "app/LibraryManager.h"
#include "app/LibraryState.h"
#include "app/Updater.h"
#include "platform/InterfaceFallbacks.h"
#include "platform/PostScriptResolver.h"
#include "platform/Settings.h"
#include "platform/SystemColorScheme.h"
#include "render/FaceRenderer.h"
#include "ui/host/MenuBarPicker.h"
#include "ui/maintenance/LibraryManagerView.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/settings/UpdateWindow.h"
#include "ui/shell/AppAppearance.h"
#include "ui/shell/ApplicationIdentity.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/QuitShortcut.h"
#include "ui/shell/ShownTexts.h"
#include "ui/shell/WindowPlacement.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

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
    , m_fallbacks(std::make_unique<InterfaceFallbacks>())
    , m_showMenuBar(settings.boolean(QLatin1String(kShowMenuBarKey)).value_or(true))
{
    // The stored appearance is applied before the window is built, so it is never drawn in the wrong one.
    AppAppearance::applySaved(m_settings, m_systemScheme->prefersDark());
    // Samples name their face by PostScript name; the font enumeration keeps the resolver up to date.
    m_renderer->setResolver(
        [](const QString& postScriptName) { return PostScriptResolver::shared().resolve(postScriptName); });
    // The desktop's fonts for the window, from a copy in memory when they live only in the user's folders.
    m_fallbacks->addDesktopFonts();
    ShownTexts::follow(*m_state, *m_fallbacks);
    m_mainWindow = std::make_unique<MainWindow>(*m_state, m_settings, *m_systemScheme, *m_renderer);
    // A rebuild is what the user asks for when something shows wrong: no sample or open face survives it.
    connect(&m_state->library(), &LibraryState::rebuildStarted, this, [this] { m_renderer->clearCaches(); });
    connect(m_systemScheme.get(), &SystemColorScheme::preferenceChanged, this, &GlyphoraApp::followSystemScheme);
    connect(&m_settings, &Settings::valueChanged, this, &GlyphoraApp::followSetting);
    connect(m_mainWindow.get(), &MainWindow::libraryManagerRequested, this, [this] { setShowLibraryManager(true); });
    installSettingsCommands();
    m_mainWindow->installEventFilter(this);
    // Queued: the key press is done with before the event loops end.
    qApp->installEventFilter(
        new QuitShortcut([] { QMetaObject::invokeMethod(qApp, &QApplication::quit, Qt::QueuedConnection); }, this));
    followMenuBarSetting();
}

GlyphoraApp::~GlyphoraApp()
{
    // The windows observe the state, so they go first (the main window with the sheet it holds).
    m_updateWindow.reset();
    m_settingsWindow.reset();
    m_menuBarPicker = nullptr;
    m_menuBarWindow.reset();
    m_trayIcon.reset();
    m_libraryManagerView = nullptr;
    m_mainWindow.reset();
}

void GlyphoraApp::followMenuBarSetting()
{
    if (!m_showMenuBar) {
        if (!m_trayIcon)
            return;
        // The picker's search and message go with it.
        m_menuBarPicker = nullptr;
        m_menuBarWindow.reset();
        m_trayIcon.reset();
        // Nothing else would bring a main window closed while the icon showed back.
        if (m_mainWindow->isHidden())
            showMainWindow();
        return;
    }
    if (m_trayIcon)
        return;
    auto* frame = new QFrame(nullptr, Qt::Popup);
    frame->setFrameShape(QFrame::StyledPanel);
    m_menuBarWindow.reset(frame);
    m_menuBarWindow->setObjectName(QStringLiteral("menuBarWindow"));
    m_menuBarWindow->installEventFilter(this);
    auto* layout = new QVBoxLayout(m_menuBarWindow.get());
    layout->setContentsMargins(1, 1, 1, 1);
    // The window takes the picker's size, which follows its list.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_menuBarPicker = new MenuBarPicker(
        m_state->library(), m_state->userLists(), m_state->hostBridge(), *m_renderer, m_menuBarWindow.get());
    layout->addWidget(m_menuBarPicker);
    connect(m_menuBarPicker, &MenuBarPicker::openRequested, this, [this] {
        m_menuBarWindow->hide();
        showMainWindow();
    });
    connect(m_menuBarPicker, &MenuBarPicker::quitRequested, qApp, &QApplication::quit, Qt::QueuedConnection);

    m_trayIcon = std::make_unique<QSystemTrayIcon>(ApplicationIdentity::icon());
    m_trayIcon->setToolTip(QStringLiteral("Glyphora"));
    connect(m_trayIcon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason) {
        if (m_menuBarWindow->isVisible())
            m_menuBarWindow->hide();
        else
            showMenuBarWindow();
    });
    m_trayIcon->show();
}

void GlyphoraApp::showMenuBarWindow()
{
    if (!m_menuBarWindow)
        return;
    const QRect icon = m_trayIcon ? m_trayIcon->geometry() : QRect();
    m_menuBarAnchor = icon.isValid() ? icon : QRect(QCursor::pos(), QSize(1, 1));
    m_menuBarWindow->adjustSize();
    placeMenuBarWindow();
    m_menuBarWindow->show();
    m_menuBarWindow->raise();
    m_menuBarWindow->activateWindow();
    m_menuBarPicker->searchField()->setFocus();
}

void GlyphoraApp::placeMenuBarWindow()
{
    // Under the icon, or above it when the tray sits at the bottom; kept on the icon's screen. Placed again
    // whenever the list changes the window's height.
    const QSize size = m_menuBarWindow->size();
    QPoint origin = m_menuBarAnchor.bottomLeft() + QPoint(0, 1);
    if (const QScreen* screen = QGuiApplication::screenAt(m_menuBarAnchor.center())) {
        const QRect available = screen->availableGeometry();
        if (origin.y() + size.height() > available.bottom())
            origin.setY(m_menuBarAnchor.top() - size.height());
        origin = WindowPlacement::keptWithin(QRect(origin, size), available);
    }
    m_menuBarWindow->move(origin);
}

bool GlyphoraApp::eventFilter(QObject* watched, QEvent* event)
{
    // Closing the main window quits, unless the tray icon shows: then the window only hides, and the
    // icon's window brings it back.
    if (watched == m_mainWindow.get() && event->type() == QEvent::Close)
        QApplication::setQuitOnLastWindowClosed(
            !(m_trayIcon && m_trayIcon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable()));
    if (m_menuBarWindow && watched == m_menuBarWindow.get() && event->type() == QEvent::Resize
        && !m_menuBarAnchor.isNull())
        placeMenuBarWindow();
    return QObject::eventFilter(watched, event);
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
    auto* view
        = new LibraryManagerView(*m_libraryManager, m_state->library(), m_state->activation(), m_mainWindow.get());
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
    followMenuBarSetting();
    emit showMenuBarChanged();
}

void GlyphoraApp::followSystemScheme()
{
    // Only a choice that follows the desktop changes with it.
    if (AppAppearance::stored(m_settings).isEmpty())
        AppAppearance::apply(QString(), m_systemScheme->prefersDark());
}
