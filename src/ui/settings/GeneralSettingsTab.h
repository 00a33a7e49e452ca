#pragma once

#include "ui/settings/SecondaryLabels.h"

#include <QList>
#include <QWidget>

class LibraryState;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class Settings;
class Updater;

// The "Général" tab: the library counts and the index rebuild, the tray icon, the interface language
// (taken at the next launch), the updates and the index file's place.
//
// The update rows exist only when the build names a feed. Their switches are the controller's settings:
// without a controller they read off and ignore changes. The download switch is usable only while
// automatic checks are on, and keeps its value while it is not.
class GeneralSettingsTab : public QWidget {
    Q_OBJECT

public:
    // Whether the application keeps its tray icon (true when absent); the application follows it at once.
    static constexpr auto kShowMenuBarKey = "showMenuBarExtra";

    GeneralSettingsTab(LibraryState& library, Updater& updater, Settings& settings, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildLibraryGroup();
    QWidget* buildUpdatesGroup();
    QWidget* buildIndexGroup();
    void showCounts();
    void showUpdateState();
    void drawColours();

    LibraryState& m_library;
    Updater& m_updater;
    Settings& m_settings;
    QLabel* m_counts = nullptr;
    QLabel* m_languageNote = nullptr;
    QCheckBox* m_automaticChecks = nullptr;
    QPushButton* m_checkNow = nullptr;
    QLabel* m_lastCheck = nullptr;
    // Captions and values drawn in the secondary colour.
    SecondaryLabels m_secondary;
};
