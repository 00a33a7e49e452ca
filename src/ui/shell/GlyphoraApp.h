#pragma once

#include "ui/settings/GeneralSettingsTab.h"

#include <QObject>
#include <QRect>

#include <memory>

class AppState;
class FaceRenderer;
class InterfaceFallbacks;
class LibraryManager;
class LibraryManagerView;
class MainWindow;
class MenuBarPicker;
class QSystemTrayIcon;
class Settings;
class SettingsWindow;
class SystemColorScheme;
class UpdateWindow;
class Updater;

// The application: it owns the one AppState and the one Updater of the process, the renderer that draws
// every sample (faces found by PostScript name through the process's resolver), and the main window.
// Nothing is loaded when it is created: loading the library waits for the main window to be shown.
//
// While "showMenuBarExtra" holds (true when absent) it also keeps the tray icon, whose window holds the
// menu-bar picker; the icon comes and goes with the setting. While the icon shows, closing the main window
// only hides it ("Ouvrir Glyphora" brings it back); without it, closing the window quits. A desktop without
// a tray shows no icon.
class GlyphoraApp : public QObject {
    Q_OBJECT

public:
    static constexpr auto kShowMenuBarKey = GeneralSettingsTab::kShowMenuBarKey;

    explicit GlyphoraApp(Settings& settings, QObject* parent = nullptr);
    ~GlyphoraApp() override;

    AppState& state() const { return *m_state; }
    Updater& updater() const { return *m_updater; }
    FaceRenderer& renderer() const { return *m_renderer; }
    MainWindow& mainWindow() const { return *m_mainWindow; }
    LibraryManager& libraryManager() const { return *m_libraryManager; }
    InterfaceFallbacks& interfaceFallbacks() const { return *m_fallbacks; }
    // Whether the tray entry is wanted ("showMenuBarExtra", true when absent); follows the setting at once
    // whoever writes it (the Settings window's toggle).
    bool showMenuBar() const { return m_showMenuBar; }
    // The tray icon and its window; null while the setting is off.
    QSystemTrayIcon* trayIcon() const { return m_trayIcon.get(); }
    QWidget* menuBarWindow() const { return m_menuBarWindow.get(); }
    MenuBarPicker* menuBarPicker() const { return m_menuBarPicker; }
    // Opens the tray icon's window under the icon (or at the pointer when the tray gives no place).
    void showMenuBarWindow();

    // Shows the window (out of the minimised state), raised and active; a second launch asks for this too.
    void showMainWindow();

    // The Settings window ("Réglages…", Ctrl+, in the File menu, beside the update check): made the first
    // time it is asked for, placed over the main window each time it opens, brought to the front while open.
    void showSettings();
    SettingsWindow* settingsWindow() const { return m_settingsWindow.get(); }
    // What the last update check had to say; made the first time a check has something to show.
    UpdateWindow* updateWindow() const { return m_updateWindow.get(); }

    // While true the main window presents the library manager sheet; closing the sheet sets it back.
    bool showLibraryManager() const { return m_libraryManagerView != nullptr; }
    void setShowLibraryManager(bool show);
    LibraryManagerView* libraryManagerView() const { return m_libraryManagerView; }

signals:
    void showMenuBarChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followSystemScheme();
    void followSetting(const QString& key);
    void installSettingsCommands();
    void followMenuBarSetting();
    void placeMenuBarWindow();
    // The Settings window's place as it opens: whole within its screen, title bar included.
    void placeSettingsWindow();

    Settings& m_settings;
    std::unique_ptr<SystemColorScheme> m_systemScheme;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<FaceRenderer> m_renderer;
    // Outlives every sheet: an operation goes on when its sheet closes.
    std::unique_ptr<LibraryManager> m_libraryManager;
    // The window's fallbacks for scripts only the user's fonts cover.
    std::unique_ptr<InterfaceFallbacks> m_fallbacks;
    LibraryManagerView* m_libraryManagerView = nullptr;
    bool m_showMenuBar;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<SettingsWindow> m_settingsWindow;
    std::unique_ptr<UpdateWindow> m_updateWindow;
    std::unique_ptr<QSystemTrayIcon> m_trayIcon;
    std::unique_ptr<QWidget> m_menuBarWindow;
    MenuBarPicker* m_menuBarPicker = nullptr;
    QRect m_menuBarAnchor; // the icon (or the pointer) the window opened at
};
