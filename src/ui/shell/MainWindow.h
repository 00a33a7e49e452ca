#pragma once

#include <QMainWindow>
#include <QPointer>

class AppState;
class BrowserView;
class FaceRenderer;
class IdentifyView;
class InspectorView;
class MainToolbar;
class QActionGroup;
class QDialog;
class QMenu;
class RootView;
class Settings;
class SystemColorScheme;

// The main window: the toolbar, the three columns (the browser in the detail column) and the menu
// commands. Each time it comes on screen it applies the stored appearance, hands the up and down arrows
// to Stepping (the arrow-key router, registered for this window) and starts loading the library;
// a load already running is left to finish (the state ignores a second request), so showing the window
// again never loads twice at once. Its size and place are kept in the user defaults when it closes or
// goes, and come back with the next window.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // The switch of the global shortcut Ctrl+Alt+V (on when absent): while it holds, the window grabs
    // the shortcut each time it comes on screen; turning it off releases it at once.
    static constexpr auto kApplyHotKeyKey = "applyHotKeyEnabled";

    // Small enough for a 1024 × 600 screen with a title bar; what the panes hold scrolls when it does not fit.
    static constexpr int kMinimumWidth = 980;
    static constexpr int kMinimumHeight = 540;
    static constexpr int kDefaultWidth = 1360;
    static constexpr int kDefaultHeight = 860;
    static constexpr auto kGeometryKey = "mainWindowGeometry";

    // The renderer draws the samples of the browser and the inspector; it must outlive the window.
    MainWindow(AppState& state, Settings& settings, const SystemColorScheme& system, FaceRenderer& renderer,
        QWidget* parent = nullptr);
    ~MainWindow() override;

    RootView* rootView() const { return m_rootView; }
    BrowserView* browser() const { return m_browser; }
    InspectorView* inspector() const { return m_inspector; }
    MainToolbar* toolbar() const { return m_toolbar; }
    QMenu* fileMenu() const { return m_fileMenu; }
    QMenu* viewMenu() const { return m_viewMenu; }
    // The "Affichage" submenu: one checkable item per view mode.
    QMenu* viewModeMenu() const { return m_viewModeMenu; }
    // The identify sheet, shown while Prompts' showIdentify is true; null otherwise.
    IdentifyView* identifyView() const;

signals:
    // "Gérer la bibliothèque…": the application presents the library manager sheet.
    void libraryManagerRequested();

protected:
    void showEvent(QShowEvent* event) override;
    // Escape stops font shuffle; otherwise it goes on as usual.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    // The two specimen exports of the File menu.
    void buildExportCommands();
    void followViewMode();
    void followShowIdentify();
    void runShowHooks();
    void followHotKeySetting();
    void restoreSavedGeometry();
    void saveGeometryToSettings();

    AppState& m_state;
    Settings& m_settings;
    const SystemColorScheme& m_system;
    FaceRenderer& m_renderer;
    MainToolbar* m_toolbar;
    RootView* m_rootView;
    BrowserView* m_browser;
    InspectorView* m_inspector;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_viewMenu = nullptr;
    QMenu* m_viewModeMenu = nullptr;
    QActionGroup* m_viewModeGroup = nullptr;
    QPointer<QDialog> m_identifyView;
};
