#pragma once

#include <QTabWidget>

class AppsSettingsTab;
class GeneralSettingsTab;
class HostApps;
class LibraryState;
class Settings;
class Updater;

// The content of the Settings window: the "Général" and "Applications" tabs. The tab last chosen is kept
// in "settingsTab" ("general" or "apps"; any other value opens "Général"). Every control writes its setting
// the moment it changes, through the shared Settings object, so whatever follows that setting (the tray
// icon, the global shortcut, the missing-font watcher) hears of it at once.
class SettingsView : public QTabWidget {
    Q_OBJECT

public:
    static constexpr auto kTabKey = "settingsTab";
    static constexpr auto kGeneralTag = "general";
    static constexpr auto kAppsTag = "apps";

    // What the tabs show and change: the library's counts and its rebuild, the host applications, the
    // updates, the user defaults.
    struct Sources {
        LibraryState& library;
        HostApps& hostApps;
        Updater& updater;
        Settings& settings;
    };

    explicit SettingsView(const Sources& sources, QWidget* parent = nullptr);

    GeneralSettingsTab* general() const { return m_general; }
    AppsSettingsTab* apps() const { return m_apps; }
    // The label of the tab shown ("Général" or "Applications").
    QString currentLabel() const { return tabText(currentIndex()); }

private:
    Settings& m_settings;
    GeneralSettingsTab* m_general;
    AppsSettingsTab* m_apps;
};
